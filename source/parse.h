// Parsing the text of a source string file into its entries.
#pragma once

#include <string>

#include "table/entry.h"

// Copies the line at `cursor` into `file_line` up to its first zero unit (the
// rest up to the line feed is passed over) and moves `cursor` past the line
// feed. A last line without a line feed is a whole line. False, with nothing
// read, when `cursor` is already at `end`.
bool ReadLine(const char16_t*& cursor, const char16_t* end, std::u16string& file_line);

// What makes an identifier line: these units anywhere in it.
inline constexpr char16_t kIdentifierMark[] = u"STR_";
inline constexpr size_t kIdentifierMarkLength = 4;

// Position of the first "STR_" in `line`, or npos.
inline size_t FindIdentifierMark(const std::u16string& line) {
  return line.find(kIdentifierMark, 0, kIdentifierMarkLength);
}

// Resolves the escapes \\, \n and \r of a value line in place; any other
// escape gives nothing and a warning on the console.
void UnescapeString(std::u16string& file_line);

// Appends one entry per identifier line, in file order, up to the end line
// (a line that begins with '$') or the end of the text, whichever comes first.
// `cursor` is left just after the last line read.
void ParseEntries(const char16_t*& cursor, const char16_t* end, EntryList& aEntries);
