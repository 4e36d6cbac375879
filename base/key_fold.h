// The fold of key order, A..Z counted as a..z and no other byte mapped, and
// the comparison of keys built on it: the sort, the directory listing, the
// language match and the checker all use these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The byte with A..Z mapped to a..z.
constexpr unsigned char FoldByte(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 0x20) : byte;
}

// FoldByte of every byte value, for loops that fold byte by byte.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = FoldByte(static_cast<unsigned char>(byte));
  return table;
}
inline constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// FoldByte of each of the eight bytes of `word` at once. Within each byte:
// `low` has the high bit cleared, and adding 25 or 3F to it sets the high bit
// when it lies above Z or at A or above, with no carry into the next byte;
// 80 >> 2 is the 20 that turns a capital into a small letter. Bytes from 80
// on stay as they are.
constexpr uint64_t FoldWord(uint64_t word) {
  const uint64_t kHighBits = 0x8080808080808080ull;
  const uint64_t low = word & ~kHighBits;
  const uint64_t aboveZ = low + 0x2525252525252525ull;
  const uint64_t fromA = low + 0x3F3F3F3F3F3F3F3Full;
  const uint64_t capitals = fromA & ~aboveZ & ~word & kHighBits;
  return word | (capitals >> 2);
}

// `key` with every byte folded: two keys fold alike exactly when key order
// holds them equal.
inline std::string FoldKey(std::string_view key) {
  std::string folded(key);
  for (char& byte : folded)
    byte = static_cast<char>(kFold[static_cast<unsigned char>(byte)]);
  return folded;
}

// True when `text` once folded is `folded`.
inline bool EqualsFolded(std::string_view text, std::string_view folded) {
  if (text.size() != folded.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kFold[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(folded[i]))
      return false;
  }
  return true;
}

// True when `text` begins with `foldedPrefix` once folded.
inline bool StartsWithFolded(std::string_view text, std::string_view foldedPrefix) {
  return text.size() >= foldedPrefix.size() &&
         EqualsFolded(text.substr(0, foldedPrefix.size()), foldedPrefix);
}

// Negative, zero or positive as `a` comes before, equals or comes after `b`
// in key order: folded bytes compared as unsigned numbers, and where one key
// begins the other, the shorter one first.
inline int CompareKeys(std::string_view a, std::string_view b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    int diff = kFold[pa[i]] - kFold[pb[i]];
    if (diff != 0)
      return diff;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
