// ReadStringTable: checks the header and every offset against the bytes,
// so no input leads it outside them, and then keeps a copy of the bytes that
// the entries refer into; a file is read straight into that copy.
#include "table/table_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/byte_order.h"
#include "base/open_file.h"
#include "table/format.h"
#include "table/string_table.h"

namespace {

std::string EntryError(size_t index, const std::string& what) {
  return "entry " + std::to_string(index + 1) + ": " + what;
}

// What is wrong with a string's offset, or nothing: it must point past the
// header and the offset table and before the end of the file.
std::string OffsetProblem(const char* what, uint32_t offset, uint64_t headSize, size_t size) {
  if (offset < size && offset >= headSize)
    return "";
  const std::string named = std::string(what) + " offset " + std::to_string(offset);
  if (offset >= size)
    return named + " is beyond the end of the file";
  return named + " points into the header";
}

// The length of the key at `offset`: the bytes up to the next zero byte,
// which must lie within the table.
bool KeyLength(const unsigned char* table, size_t size, uint32_t offset, uint32_t& length) {
  const void* end = std::memchr(table + offset, 0, size - offset);
  if (!end)
    return false;
  length = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - (table + offset));
  return true;
}

// True when one of the four 16-bit units of `word` is zero.
inline bool HasZeroUnit(uint64_t word) {
  return ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull) != 0;
}

// The length in units of the value at the even `offset`: the units up to the
// next zero unit, which must lie whole within the table. Four units at a time
// while they last, since values are most of a table.
bool ValueLength(const unsigned char* table, size_t size, uint32_t offset, uint32_t& length) {
  size_t at = offset;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, table + at, 8);
    if (HasZeroUnit(word))
      break;
  }
  for (; at + 2 <= size; at += 2) {
    if (table[at] == 0 && table[at + 1] == 0) {
      length = static_cast<uint32_t>((at - offset) / 2);
      return true;
    }
  }
  return false;
}

bool Fail(std::string& error, const std::string& reason, EntryList& entries) {
  error = reason;
  entries = EntryList();
  return false;
}

bool Refuse(std::string& error, std::string reason) {
  error = std::move(reason);
  return false;
}

// Checks the table in the `size` bytes at `bytes` and gives its entries in
// `found`; false with the reason in `error` for bytes that are no valid table.
bool CheckTable(const unsigned char* table, size_t size, std::vector<Entry>& found,
                std::string& error) {
  if (size < kTableHeadSize)
    return Refuse(error, "too short for a table header (" + std::to_string(size) + " bytes)");
  if (!StartsAsTable(std::string_view(reinterpret_cast<const char*>(table), size)))
    return Refuse(error, "not a string table (bad magic)");
  const uint32_t count = GetUint32(table + 4);
  const uint64_t headSize = KeysStartOf(count);
  if (headSize > size)
    return Refuse(error,
                  "entry count " + std::to_string(count) + " goes beyond the end of the file");
  // Strings of a valid table do not share bytes, so together they fit into
  // what follows the offset table; checking that keeps a table whose offsets
  // all point at one long string from taking time and memory beyond measure.
  const uint64_t stringRoom = size - headSize;
  uint64_t stringBytes = 0;
  if (size >= kTextBlockByteLimit)
    return Refuse(error, "too large for a table (" + std::to_string(size) + " bytes)");
  found.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = found[i];
    const unsigned char* record = table + OffsetRecordAt(i);
    entry.keyOffset = GetUint32(record);
    entry.valueOffset = GetUint32(record + 4);
    const uint32_t keyOffset = entry.keyOffset;
    const uint32_t valueOffset = entry.valueOffset;
    std::string reason = OffsetProblem("key", keyOffset, headSize, size);
    if (!reason.empty())
      return Refuse(error, EntryError(i, reason));
    if (!KeyLength(table, size, keyOffset, entry.keyLength))
      return Refuse(error, EntryError(i, "key has no terminator"));
    stringBytes += uint64_t(entry.keyLength) + 1;
    if (stringBytes > stringRoom)
      return Refuse(error, EntryError(i, "strings overlap"));
    if (valueOffset & 1)
      return Refuse(error,
                    EntryError(i, "value offset " + std::to_string(valueOffset) + " is odd"));
    reason = OffsetProblem("value", valueOffset, headSize, size);
    if (!reason.empty())
      return Refuse(error, EntryError(i, reason));
    if (!ValueLength(table, size, valueOffset, entry.valueLength))
      return Refuse(error, EntryError(i, "value has no terminator"));
    stringBytes += 2 * (uint64_t(entry.valueLength) + 1);
    if (stringBytes > stringRoom)
      return Refuse(error, EntryError(i, "strings overlap"));
  }
  return true;
}

// Reads the whole of `stream`, which holds `size` bytes, into the block of
// `entries` with one read; the block's last unit is zero past them.
bool ReadIntoBlock(FILE* stream, uint64_t size, EntryList& entries, std::string& error) {
  entries.block.resize(size_t(size / 2 + 1));
  entries.block.back() = 0;
  if (size > 0 && std::fread(entries.block.data(), 1, size_t(size), stream) != size) {
    error = std::ferror(stream) ? "the read failed" : "the file was cut while it was read";
    return false;
  }
  return true;
}

}  // namespace

bool ReadStringTable(const char* bytes, size_t size, EntryList& entries, std::string& error) {
  entries = EntryList();
  std::vector<Entry> found;
  if (!CheckTable(reinterpret_cast<const unsigned char*>(bytes), size, found, error))
    return false;
  // The entries refer into a copy of the table's bytes, where every string
  // already stands with its terminator.
  entries.block.resize(size / 2 + 1);
  entries.block.back() = 0;
  std::memcpy(entries.block.data(), bytes, size);
  entries.entries.swap(found);
  return true;
}

bool ReadStringTableFile(const std::string& name, EntryList& table, std::string& error) {
  // The memory that `table` holds already is used again, so that a program
  // that loads tables over and over does not take new memory for each.
  table.entries.clear();
  FileStatus status;
  FILE* stream = OpenRegularFile(name, status);
  if (!stream) {
    error = status.reason;
    return false;
  }
  // The size from the end's position, then one read straight into the block
  // the entries refer into: the bytes are copied once.
  long end = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0)
    end = std::ftell(stream);
  bool ok = end >= 0 && std::fseek(stream, 0, SEEK_SET) == 0;
  if (!ok)
    error = "its size cannot be had";
  else if (uint64_t(end) >= kStringTableSizeLimit)
    ok = Fail(error, "larger than " + std::to_string(kStringTableSizeLimit - 1) + " bytes", table);
  else
    ok = ReadIntoBlock(stream, uint64_t(end), table, error);
  std::fclose(stream);
  if (!ok || !CheckTable(reinterpret_cast<const unsigned char*>(table.block.data()), size_t(end),
                         table.entries, error)) {
    table = EntryList();
    return false;
  }
  return true;
}
