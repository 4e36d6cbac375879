// Places in the UTF-8 text of a translation file: the line and column of a
// byte offset, as its reports give them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where each line of a text starts. The text must outlive the index.
struct LineIndex {
  explicit LineIndex(std::string_view text);

  // Line and column of byte `offset` (from 1; the column counts characters,
  // so a UTF-8 sequence is one column). An offset past the end is the end.
  void PositionOf(size_t offset, size_t& line, size_t& column) const;

  // The byte offset where line `line` (from 1) starts; the end of the text
  // for a line after the last.
  size_t LineStart(size_t line) const;

  std::string_view text;
  std::vector<size_t> starts;
};
