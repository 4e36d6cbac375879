// The line reader, and the escapes and the two-state walk over identifier and
// value lines with the console warnings of buildstrings.
#include "source/parse.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "source/parse_walk.h"

namespace {

void WarnUnknownEscape(const char16_t* escape, size_t length) {
  ConsoleWriteWide(u"Unknown escape character '");
  ConsoleWriteWide(escape, length);
  ConsoleWriteWide(u"' - ignoring\r\n.");
}

void WarnWideIdentifierUnit(char16_t unit) {
  char text[64];
  std::snprintf(text, sizeof text, "Identifier character U+%04X written as '?'\r\n",
                static_cast<unsigned>(unit));
  ConsoleWrite(text);
}

// The walk's findings as buildstrings reports them: on the console, without positions.
struct ConsoleHooks {
  void Line(const char16_t*, const char16_t*) {}
  void IdentifierLine(size_t) {}
  void WideIdentifierUnit(size_t, char16_t unit) { WarnWideIdentifierUnit(unit); }
  void UnknownEscape(size_t, const char16_t* escape, size_t length) {
    WarnUnknownEscape(escape, length);
  }
  void MissingEndLine() { ConsoleWrite("Missing end line - stopping at end of file\r\n"); }
};

// The first line feed or zero unit from `from` on, or `end`. Four units are
// tested at once for one below 000B: (x - 000B) & ~x has a unit's high bit
// set exactly when some unit of x is below 000B. Such a group (a tab, say,
// can be one) is then searched unit by unit.
const char16_t* FindLineStop(const char16_t* from, const char16_t* end) {
  const uint64_t kBelow = 0x000B000B000B000Bull;
  const uint64_t kHighBits = 0x8000800080008000ull;
  for (;;) {
    while (end - from >= 4) {
      uint64_t units;
      std::memcpy(&units, from, sizeof units);
      if ((units - kBelow) & ~units & kHighBits)
        break;
      from += 4;
    }
    const char16_t* group = end - from >= 4 ? from + 4 : end;
    for (; from != group; ++from) {
      if (*from == u'\n' || *from == 0)
        return from;
    }
    if (from == end)
      return end;
  }
}

}  // namespace

bool ReadLine(const char16_t*& cursor, const char16_t* end, std::u16string& file_line) {
  if (cursor == end)
    return false;
  const char16_t* stop = FindLineStop(cursor, end);
  file_line.assign(cursor, stop);
  while (stop != end && *stop != u'\n')
    ++stop;
  cursor = stop == end ? end : stop + 1;
  return true;
}

void UnescapeString(std::u16string& file_line) {
  ConsoleHooks hooks;
  UnescapeLine(file_line, hooks);
}

void ParseEntries(const char16_t*& cursor, const char16_t* end, EntryList& aEntries) {
  ConsoleHooks hooks;
  WalkEntries(cursor, end, aEntries, hooks);
}
