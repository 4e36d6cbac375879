// Key order through a 256-entry fold table that maps A..Z to a..z and nothing else.
#include "table/key_order.h"

#include <algorithm>
#include <array>

namespace {

std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
  return table;
}

const std::array<unsigned char, 256> kFold = MakeFoldTable();

}  // namespace

int CompareKeys(const std::string& a, const std::string& b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    int diff = kFold[pa[i]] - kFold[pb[i]];
    if (diff != 0)
      return diff;
  }
  // The end of a key counts below every byte: the shorter key comes first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool EntryLess::operator()(const Entry& a, const Entry& b) const {
  return CompareKeys(a.key, b.key) < 0;
}

void SortEntries(EntryList& aEntries) {
  std::sort(aEntries.begin(), aEntries.end(), EntryLess());
}
