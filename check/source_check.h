// The checks of one source string file, made from the parse that buildstrings
// itself makes, so both always agree on what the file holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "table/entry.h"

// Where an entry's identifier line is: its line and the column of "STR_".
struct SourcePosition {
  size_t line = 0;
  size_t column = 0;
};

// What the later checks need of a source file.
struct CheckedSource {
  std::string name;
  EntryList entries;                      // as buildstrings parses them, in file order
  std::vector<SourcePosition> positions;  // one for each entry
  SourcePosition end;                     // the end line, or the end of the text without one
};

// Checks the source file `name` of `size` bytes, whose first bytes (up to two)
// are `head` and whose text, as LoadSourceFile gives it, is `text` (its units
// and a zero unit; the entries of `source` refer into it). Fills `source` and
// appends the findings to `out` in order of position.
void CheckSource(const std::string& name, size_t size, const std::string& head, TextBlock text,
                 CheckedSource& source, DiagnosticList& out);
