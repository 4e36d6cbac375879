// LineIndex: the offsets of the line feeds, found once.
#include "interchange/text_place.h"

#include <algorithm>

// The leading 0 gives even an empty text one line; "a\nb\n" gives 0, 2, 4, the last an empty line.
LineIndex::LineIndex(std::string_view of) : text(of), starts{0} {
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    starts.push_back(at + 1);
}

void LineIndex::PositionOf(size_t offset, size_t& line, size_t& column) const {
  offset = std::min(offset, text.size());
  const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
  line = static_cast<size_t>(next - starts.begin());
  column = 1;
  // UTF-8 continuation bytes (10xxxxxx) add no column.
  for (size_t at = starts[line - 1]; at < offset; ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
      ++column;
}

size_t LineIndex::LineStart(size_t line) const {
  return line >= 1 && line <= starts.size() ? starts[line - 1] : text.size();
}
