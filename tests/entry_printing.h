// Comparison and readable printing of entry lists for test expectations.
#pragma once

#include <ostream>

#include "table/entry.h"

inline bool operator==(const EntryList& a, const EntryList& b) {
  return SameEntries(a, b);
}

// Keys and values with every byte or unit outside printable ASCII in hex.
inline void PrintTo(const EntryList& list, std::ostream* os) {
  *os << "{";
  for (size_t i = 0; i < list.size(); ++i) {
    *os << (i == 0 ? "" : ", ") << "{key \"";
    for (unsigned char byte : list.Key(i)) {
      if (byte >= 0x20 && byte < 0x7F)
        *os << byte;
      else
        *os << "\\x" << std::hex << int(byte) << std::dec;
    }
    *os << "\", value \"";
    for (char16_t unit : list.Value(i)) {
      if (unit >= 0x20 && unit < 0x7F)
        *os << char(unit);
      else
        *os << "\\u" << std::hex << int(unit) << std::dec;
    }
    *os << "\"}";
  }
  *os << "}";
}
