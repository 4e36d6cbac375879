// Comparison and readable printing of entries for test expectations.
#pragma once

#include <ostream>

#include "table/entry.h"

inline bool operator==(const Entry& a, const Entry& b) {
  return a.key == b.key && a.value == b.value;
}

// Keys and values with every byte or unit outside printable ASCII in hex.
inline void PrintTo(const Entry& entry, std::ostream* os) {
  *os << "{key \"";
  for (unsigned char byte : entry.key) {
    if (byte >= 0x20 && byte < 0x7F)
      *os << byte;
    else
      *os << "\\x" << std::hex << int(byte) << std::dec;
  }
  *os << "\", value \"";
  for (char16_t unit : entry.value) {
    if (unit >= 0x20 && unit < 0x7F)
      *os << char(unit);
    else
      *os << "\\u" << std::hex << int(unit) << std::dec;
  }
  *os << "\"}";
}
