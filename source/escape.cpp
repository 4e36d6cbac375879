// EscapeString: one pass, three escapes.
#include "source/escape.h"

std::u16string EscapeString(std::u16string_view text) {
  std::u16string line;
  // Each escape adds one unit, so eight fit in the spare room; with more, the string simply grows.
  line.reserve(text.size() + 8);
  for (char16_t unit : text) {
    if (unit == u'\\')
      line += u"\\\\";
    else if (unit == u'\n')
      line += u"\\n";
    else if (unit == u'\r')
      line += u"\\r";
    else
      line += unit;
  }
  return line;
}
