// Parsing the text of a source string file into its entries, in place in
// the loaded text, with the findings of the parse and their positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "table/entry.h"

// A place in the text: line and column, both from 1, columns in 16-bit units
// counted from the line's first unit (the text starts after the two skipped bytes).
struct TextPosition {
  uint32_t line = 0;
  uint32_t column = 0;
};

// What the parse meets that is worth a word. The first three and the last
// are what buildstrings reports on the console; the others are noted only
// when the caller asks for the full detail (ParseDetail::kCheck).
enum class FindingKind : uint8_t {
  kUnknownEscape,       // a backslash and `unit`, an escape character without meaning: both dropped
  kBackslashAtLineEnd,  // a value line's last unit is a backslash: dropped
  kWideIdentifierUnit,  // identifier unit `unit` is above U+00FF: the key holds '?' for it
  kZeroUnit,            // a zero unit ends the line's content; the rest of the line is passed over
  kTextBeforeMark,      // units other than spaces and tabs before STR_ (at column 1)
  kTrailingBlanks,      // spaces or tabs end the identifier (before a CR); at the first of them
  kMixedLineEnds,       // the first line end unlike the first line's: `unit` is '\r' for CR LF
                        // here (at the CR), '\n' for LF (at the LF); `otherLine` has the other kind
  kMissingValueLine,    // an identifier line is the text's last line (at its STR_); its value is empty
  kMissingEndLine,      // the text ends before an end line (at the end of the text)
};

struct Finding {
  FindingKind kind;
  char16_t unit = 0;
  TextPosition at;
  uint32_t otherLine = 0;
};

enum class ParseDetail {
  kConvert,  // entries and the findings buildstrings reports
  kCheck,    // also every entry's position and every kind of finding
};

// The parse of one source file.
struct ParsedSource {
  // The entries in file order. Their strings stand in the text itself:
  // `entries.block` is the loaded text, with each key narrowed to bytes and
  // each value's escapes resolved where they stood. The text after the end
  // line is left as it was loaded.
  EntryList entries;
  // ParseDetail::kCheck only: for each entry, its identifier line and the column of its STR_.
  std::vector<TextPosition> positions;
  std::vector<Finding> findings;  // in text order
  bool endLineFound = false;
  TextPosition end;      // the end line (column 1), or else the end of the text
  size_t restOffset = 0;  // unit index just after the end line: the unread text starts here
  TextPosition restAt;    // the place of that unit (the end of the text without an end line)
  size_t textUnits = 0;   // units of text in the block, before its closing zero unit
};

// Parses `text`, the units of a source file's text followed by one zero unit
// (as LoadSourceFile gives it), and takes the block over: `parsed.entries`
// refers into it. Stops at the end line or, without one, at the end of the text.
// A large text is parsed in pieces on several cores, with the same result.
void ParseSource(TextBlock&& text, ParsedSource& parsed, ParseDetail detail = ParseDetail::kConvert);

// The same with ParseDetail::kConvert, the text cut into pieces of about
// `pieceUnits` units (at line starts where the cut changes nothing), parsed
// at once as far as the cores go and put together: the result is that of
// the parse in one piece, whatever the size.
void ParseSourceInPieces(TextBlock&& text, ParsedSource& parsed, size_t pieceUnits);

// Writes buildstrings' console warnings for the findings it reports, in their order.
void PrintFindings(const std::vector<Finding>& findings);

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
