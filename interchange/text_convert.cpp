// The characters that XML refuses, found and replaced.
#include "interchange/text_convert.h"

namespace {

// Zero counts as a control here, while U+007F and above pass.
bool IsXmlControl(char32_t c) {
  return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

}  // namespace

// Steps by whole characters, so a surrogate pair is tested as one and the result is the index of a
// character's first unit.
size_t FindNonXmlUnit(std::u16string_view units) {
  for (size_t at = 0; at < units.size();) {
    size_t length;
    bool paired;
    char32_t c = CharacterAt(units, at, length, paired);
    if (!paired || IsXmlControl(c) || c == 0xFFFE || c == 0xFFFF)
      return at;
    at += length;
  }
  return std::u16string_view::npos;
}

// A byte reaches 0xFF at most, so the control test alone is enough.
size_t FindNonXmlByte(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); ++at)
    if (IsXmlControl(static_cast<unsigned char>(bytes[at])))
      return at;
  return std::string_view::npos;
}

std::string XmlSafeUtf8OfUnits(std::u16string_view units) {
  std::string out;
  for (size_t at = 0; at < units.size();) {
    size_t length;
    bool paired;
    char32_t c = CharacterAt(units, at, length, paired);
    // Each refused character becomes one U+FFFD: "a", U+0001, "b" gives the bytes 61 EF BF BD 62.
    AppendUtf8(out, IsXmlControl(c) || c == 0xFFFE || c == 0xFFFF ? 0xFFFD : c);
    at += length;
  }
  return out;
}
