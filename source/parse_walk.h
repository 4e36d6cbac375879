// The walk over identifier and value lines, with hooks for what it meets:
// buildstrings passes hooks that print its console warnings, the checker
// passes hooks that note each finding with its position.
#pragma once

#include <cstddef>
#include <string>

#include "source/parse.h"
#include "table/entry.h"

// `Hooks` has these members, called in text order:
//   void Line(const char16_t* start, const char16_t* next);
//       after every line read: its first unit and the cursor after its line feed
//   void IdentifierLine(size_t mark);
//       the line just read is an identifier line with "STR_" at unit `mark`
//   void WideIdentifierUnit(size_t index, char16_t unit);
//       identifier unit above U+00FF at `index` of the line, stored as '?'
//   void UnknownEscape(size_t index, const char16_t* escape, size_t length);
//       the backslash at `index` of the line escapes nothing; `length` is 0
//       when it ends the line, else 1 with the escape character at `escape`
//   void MissingEndLine();
//       the text ended before an end line

// Resolves the escapes of a value line in place, as UnescapeString does.
template <class Hooks>
void UnescapeLine(std::u16string& file_line, Hooks& hooks) {
  size_t length = file_line.size();
  // Units before the first backslash stay where they are.
  size_t write = file_line.find(u'\\');
  if (write == std::u16string::npos)
    write = length;
  size_t read = write;
  while (read < length) {
    char16_t unit = file_line[read];
    if (unit != u'\\') {
      file_line[write++] = unit;
      ++read;
      continue;
    }
    if (read + 1 == length) {  // a backslash that ends the line escapes nothing
      hooks.UnknownEscape(read, nullptr, 0);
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
      hooks.UnknownEscape(read, &escape, 1);
    read += 2;
  }
  file_line.resize(write);
}

// The identifier after "STR_": one byte per unit; a unit without a byte of
// the same value becomes '?'.
template <class Hooks>
void SetKey(const std::u16string& line, size_t start, std::string& key, Hooks& hooks) {
  key.resize(line.size() - start);
  for (size_t i = start; i < line.size(); ++i) {
    char16_t unit = line[i];
    if (unit > 0xFF) {
      hooks.WideIdentifierUnit(i, unit);
      unit = u'?';
    }
    key[i - start] = static_cast<char>(unit);
  }
}

// ParseEntries with hooks.
template <class Hooks>
void WalkEntries(const char16_t*& cursor, const char16_t* end, EntryList& aEntries, Hooks& hooks) {
  std::u16string file_line;
  for (;;) {
    const char16_t* start = cursor;
    if (!ReadLine(cursor, end, file_line))
      break;
    hooks.Line(start, cursor);
    if (!file_line.empty() && file_line[0] == u'$')
      return;
    size_t mark = FindIdentifierMark(file_line);
    if (mark == std::u16string::npos)
      continue;
    hooks.IdentifierLine(mark);
    aEntries.emplace_back();
    Entry& currentEntry = aEntries.back();
    SetKey(file_line, mark + kIdentifierMarkLength, currentEntry.key, hooks);
    // The line after an identifier line is its value, whatever it holds; at
    // the end of the text the value stays empty.
    start = cursor;
    if (!ReadLine(cursor, end, currentEntry.value))
      break;
    hooks.Line(start, cursor);
    UnescapeLine(currentEntry.value, hooks);
  }
  hooks.MissingEndLine();
}
