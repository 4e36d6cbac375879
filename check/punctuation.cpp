// FindEndMark: strips what may stand after the end mark, then reads it.
#include "check/punctuation.h"

#include "check/markup.h"
#include "check/text_units.h"

namespace {

// Opening and closing forms are both listed because languages use them in either direction: German
// closes with “ and may close with «.
bool IsClosing(char16_t unit) {
  switch (unit) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case 0x00AB:  // «
    case 0x00BB:  // »
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x201C:  // “
    case 0x201D:  // ”
    case 0x203A:  // ›
    case 0x2039:  // ‹
    case 0x300D:  // 」
    case 0x300F:  // 』
      return true;
    default:
      return false;
  }
}

// Reads from the last '<' and requires one tag that fills the rest of the value, so the '>' of "x
// < 3 >" is kept as text.
bool EndsWithTag(std::u16string_view value) {
  if (value.empty() || value.back() != u'>')
    return false;
  size_t open = value.rfind(u'<');
  if (open == std::u16string_view::npos)
    return false;
  std::vector<MarkupTag> tags = FindMarkup(value.substr(open), false);
  return tags.size() == 1 && tags[0].at == 0 && tags[0].length == value.size() - open;
}

// Loops because quotes, spaces and tags can follow the mark in any order: `Done.</b>" ` loses the
// space, the quote and then </b>, leaving "Done.". Each pass removes at least one unit or returns.
std::u16string_view StripTail(std::u16string_view value) {
  for (;;) {
    if (value.empty())
      return value;
    char16_t last = value.back();
    if (IsWhiteSpaceUnit(last) || last == u'\r' || last == u'\n' || IsClosing(last)) {
      value.remove_suffix(1);
    } else if (EndsWithTag(value)) {
      // EndsWithTag has just matched a tag from this same '<', so rfind finds one and the whole
      // tag goes at once.
      value.remove_suffix(value.size() - value.rfind(u'<'));
    } else {
      return value;
    }
  }
}

}  // namespace

EndMark FindEndMark(std::u16string_view value) {
  value = StripTail(value);
  // A value made only of tags, spaces or quotes ends up here and counts as having no mark.
  if (value.empty())
    return EndMark::kNone;
  // Must come before the switch, which would take the last dot for a period. The size test keeps
  // the subtraction from wrapping on shorter values; "Hm.." is still a period.
  if (value.size() >= 3 && value.substr(value.size() - 3) == u"...")
    return EndMark::kEllipsis;
  // Full-width forms give the same mark as the ASCII ones, so a Chinese 。 matches an English '.'.
  switch (value.back()) {
    case u'.':
    case 0x3002:  // 。
    case 0xFF0E:  // ．
      return EndMark::kPeriod;
    case u'!':
    case 0xFF01:
      return EndMark::kExclamation;
    case u'?':
    case 0xFF1F:
      return EndMark::kQuestion;
    case u':':
    case 0xFF1A:
      return EndMark::kColon;
    case 0x2026:  // …
      return EndMark::kEllipsis;
    default:
      return EndMark::kNone;
  }
}

std::string ShowEndMark(EndMark mark) {
  switch (mark) {
    case EndMark::kPeriod:
      return "'.'";
    case EndMark::kExclamation:
      return "'!'";
    case EndMark::kQuestion:
      return "'?'";
    case EndMark::kColon:
      return "':'";
    case EndMark::kEllipsis:
      // Put in words because the mark stands for both "..." and the single unit U+2026.
      return "an ellipsis";
    case EndMark::kNone:
      break;
  }
  return "none";
}
