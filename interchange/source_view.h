// A line-level view of one source string file: every line with its raw
// units and line end, which lines are identifiers, values, comments and the
// end line, and the definitions as the translation files show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/encoding.h"
#include "table/entry.h"

enum class LineEnd { kNone, kLf, kCrLf };

enum class LineKind {
  kOther,       // ignored by buildstrings: comments, headings, blank lines
  kIdentifier,  // holds STR_
  kValue,       // the line after an identifier line
  kEnd,         // the line that begins with '$'
  kUnread,      // after the end line
};

struct SourceLine {
  size_t start = 0;   // index of its first unit in the text
  size_t length = 0;  // units before its line end
  LineEnd end = LineEnd::kNone;
  LineKind kind = LineKind::kOther;
};

// One identifier line and its value line. The line-end carriage return of a
// CR LF line is no part of the key or the value here (it is the file's line
// ending, and it is put back when the file is written). Key and value are
// views into the view's parsed entries.
struct Definition {
  size_t identifierLine = 0;  // index into `lines`
  size_t valueLine = 0;       // index into `lines`; npos when the text ends first
  size_t keyStart = 0;        // index in the identifier line of the key's first unit
  std::string_view key;       // the identifier after STR_, one byte per unit ('?' above U+00FF)
  std::u16string_view value;  // the value with its escapes resolved
};

// Moved, never copied: the definitions view into `entries`.
struct SourceView {
  SourceView() = default;
  SourceView(SourceView&&) = default;
  SourceView& operator=(SourceView&&) = default;
  SourceView(const SourceView&) = delete;
  SourceView& operator=(const SourceView&) = delete;

  std::string head;            // the file's first two bytes (fewer in a shorter file)
  std::u16string text;         // its units after them
  std::string oddByte;         // the last byte, when the bytes after the first two are odd
  std::vector<SourceLine> lines;
  std::vector<Definition> definitions;  // in file order
  EntryList entries;                    // buildstrings' parse, which the definitions view
  size_t endLine = std::string::npos;   // index of the end line, npos without one
};

// Builds the view of the file whose bytes are `bytes`.
void ViewSource(const std::string& bytes, SourceView& view);

// What the file looks like when it is text in another encoding than
// UTF-16LE, by buildstrings' own rule: kNone for every file it reads.
WrongEncoding WrongEncodingOf(const SourceView& view);

// "it looks like UTF-8 text, not UTF-16LE, ..." for such a file; "" for
// every file that buildstrings reads.
std::string EncodingProblem(const SourceView& view);

// Reads the source string file `name` into `view`. False with the reason in
// `problem` when it cannot be read (`missing` when it does not exist) or is
// text in another encoding, which buildstrings does not read either.
bool ReadSourceFile(const std::string& name, SourceView& view, bool& missing,
                    std::string& problem);

// The content of line `index` up to its first zero unit, without its line end.
std::u16string_view LineContent(const SourceView& view, size_t index);

// The comment lines directly above a definition's identifier line (lines
// that buildstrings ignores and that are not blank), in file order.
std::vector<std::u16string_view> CommentsAbove(const SourceView& view, const Definition& definition);

// Each identifier's first definition: its index in `view.definitions`. The
// keys view the definitions' keys, so the index lives no longer than the view.
using DefinitionIndex = std::unordered_map<std::string_view, size_t>;
DefinitionIndex IndexDefinitions(const SourceView& view);

// The line end that lines added to the file get: that of its first line
// with a line end, else CR LF.
LineEnd FileLineEnd(const SourceView& view);

