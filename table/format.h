// The binary string table's layout: the magic, the header with its offset
// records, and the filler byte between the keys and the values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The table made from the source file `sourceName` (a name in a folder, not
// a path): "bstrings.fre" for "strings.fre".
inline std::string TableFileName(const std::string& sourceName) { return "b" + sourceName; }

// The first four bytes of every table: "FCOL", the number 0x4C4F4346 stored
// low byte first.
constexpr uint32_t kTableMagic = 0x4C4F4346;
constexpr std::string_view kTableMagicBytes("FCOL", 4);

// The header: the magic, then the number of entries, 4 bytes each.
constexpr uint64_t kTableHeadSize = 8;

// One offset record an entry after the header: the key's offset, then the
// value's, 4 bytes each.
constexpr uint64_t kOffsetRecordSize = 8;

// Where entry `index`'s offset record begins.
constexpr uint64_t OffsetRecordAt(uint64_t index) {
  return kTableHeadSize + kOffsetRecordSize * index;
}

// Where the keys begin in a table of `count` entries: after the header and
// every offset record.
constexpr uint64_t KeysStartOf(uint64_t count) {
  return OffsetRecordAt(count);
}

// The byte written after the keys when they end at an odd offset, so that
// the values start at an even one.
constexpr unsigned char kTableFiller = 0xFF;

// True when `bytes` begin as a table does.
constexpr bool StartsAsTable(std::string_view bytes) {
  return bytes.substr(0, kTableMagicBytes.size()) == kTableMagicBytes;
}
