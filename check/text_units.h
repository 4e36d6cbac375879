// Classes of 16-bit units that the translation checks look at.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostic.h"

// Spaces as translators type them: space, tab, no-break space (U+00A0),
// the thin and narrow no-break spaces French puts before ? ! : ; (U+2009,
// U+202F).
inline bool IsWhiteSpaceUnit(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == 0x00A0 || unit == 0x2009 || unit == 0x202F;
}

inline bool IsDigitUnit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

inline bool IsAsciiLetterUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// Letters of the Latin, Greek and Cyrillic scripts and of the scripts above
// the general punctuation block, roughly: enough to count words.
inline bool IsLetterUnit(char16_t unit) {
  if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
    return true;
  if (unit >= 0x00C0 && unit <= 0x1FFF)
    return unit != 0x00D7 && unit != 0x00F7;
  return unit >= 0x3040 && unit < 0xD800;
}

// Units as text for messages: printable ASCII as it is, anything else as U+XXXX.
inline std::string ShowUnits(std::u16string_view units) {
  std::string text;
  for (char16_t unit : units)
    text += unit >= 0x20 && unit < 0x7F ? std::string(1, static_cast<char>(unit)) : ShowUnit(unit);
  return text;
}
