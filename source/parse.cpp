// The line reader, the escapes and the two-state walk over identifier and value lines.
#include "source/parse.h"

#include <cstdio>

#include "console/console.h"

namespace {

const char16_t kIdentifierMark[] = u"STR_";
const size_t kIdentifierMarkLength = 4;

// Position of the first "STR_" in `line`, or npos.
size_t FindIdentifierMark(const std::u16string& line) {
  return line.find(kIdentifierMark, 0, kIdentifierMarkLength);
}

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

// The identifier after "STR_": one byte per unit; a unit without a byte of
// the same value becomes '?'.
void SetKey(const std::u16string& line, size_t start, std::string& key) {
  key.resize(line.size() - start);
  for (size_t i = start; i < line.size(); ++i) {
    char16_t unit = line[i];
    if (unit > 0xFF) {
      WarnWideIdentifierUnit(unit);
      unit = u'?';
    }
    key[i - start] = static_cast<char>(unit);
  }
}

}  // namespace

bool ReadLine(const char16_t*& cursor, const char16_t* end, std::u16string& file_line) {
  if (cursor == end)
    return false;
  const char16_t* stop = cursor;
  while (stop != end && *stop != u'\n' && *stop != 0)
    ++stop;
  file_line.assign(cursor, stop);
  while (stop != end && *stop != u'\n')
    ++stop;
  cursor = stop == end ? end : stop + 1;
  return true;
}

void UnescapeString(std::u16string& file_line) {
  size_t length = file_line.size();
  size_t write = 0;
  size_t read = 0;
  while (read < length) {
    char16_t unit = file_line[read];
    if (unit != u'\\') {
      file_line[write++] = unit;
      ++read;
      continue;
    }
    if (read + 1 == length) {  // a backslash that ends the line escapes nothing
      WarnUnknownEscape(nullptr, 0);
      break;
    }
    char16_t escape = file_line[read + 1];
    if (escape == u'\\')
      file_line[write++] = u'\\';
    else if (escape == u'n')
      file_line[write++] = u'\n';
    else if (escape == u'r')
      file_line[write++] = u'\r';
    else
      WarnUnknownEscape(&escape, 1);
    read += 2;
  }
  file_line.resize(write);
}

void ParseEntries(const char16_t*& cursor, const char16_t* end, EntryList& aEntries) {
  std::u16string file_line;
  for (;;) {
    if (!ReadLine(cursor, end, file_line))
      break;
    if (!file_line.empty() && file_line[0] == u'$')
      return;
    size_t mark = FindIdentifierMark(file_line);
    if (mark == std::u16string::npos)
      continue;
    aEntries.emplace_back();
    Entry& currentEntry = aEntries.back();
    SetKey(file_line, mark + kIdentifierMarkLength, currentEntry.key);
    // The line after an identifier line is its value, whatever it holds; at
    // the end of the text the value stays empty.
    if (!ReadLine(cursor, end, file_line))
      break;
    UnescapeString(file_line);
    currentEntry.value = file_line;
  }
  ConsoleWrite("Missing end line - stopping at end of file\r\n");
}
