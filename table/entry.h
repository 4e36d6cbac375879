// Entry: one string definition of a source string file, and the list of them.
#pragma once

#include <string>
#include <vector>

// Files hold 16-bit units low byte first, and they are read into and written
// from memory as they are.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#error "little-endian hosts only"
#endif

struct Entry {
  std::string key;       // the identifier after STR_, one byte per unit, no zero byte
  std::u16string value;  // the value line with its escapes resolved, no zero unit
};

using EntryList = std::vector<Entry>;
