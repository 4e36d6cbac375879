// ReadStringTable: checks the header and every offset against the bytes,
// so no input leads it outside them, and then keeps a copy of the bytes that
// the entries refer into.
#include "table/table_reader.h"

#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "base/whole_file.h"
#include "table/format.h"
#include "table/string_table.h"

namespace {


std::string EntryError(size_t index, const std::string& what) {
  return "entry " + std::to_string(index + 1) + ": " + what;
}

// What is wrong with a string's offset, or nothing: it must point past the
// header and the offset table and before the end of the file.
std::string OffsetProblem(const char* what, uint32_t offset, uint64_t headSize, size_t size) {
  const std::string named = std::string(what) + " offset " + std::to_string(offset);
  if (offset >= size)
    return named + " is beyond the end of the file";
  if (offset < headSize)
    return named + " points into the header";
  return "";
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

// The length in units of the value at the even `offset`: the units up to the
// next zero unit, which must lie whole within the table.
bool ValueLength(const unsigned char* table, size_t size, uint32_t offset, uint32_t& length) {
  for (size_t at = offset; at + 2 <= size; at += 2) {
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

}  // namespace

bool ReadStringTable(const char* bytes, size_t size, EntryList& entries, std::string& error) {
  entries = EntryList();
  const unsigned char* table = reinterpret_cast<const unsigned char*>(bytes);
  if (size < kTableHeadSize)
    return Fail(error, "too short for a table header (" + std::to_string(size) + " bytes)",
                entries);
  if (!StartsAsTable(std::string_view(bytes, size)))
    return Fail(error, "not a string table (bad magic)", entries);
  const uint32_t count = GetUint32(table + 4);
  const uint64_t headSize = KeysStartOf(count);
  if (headSize > size)
    return Fail(error, "entry count " + std::to_string(count) + " goes beyond the end of the file",
                entries);
  // Strings of a valid table do not share bytes, so together they fit into
  // what follows the offset table; checking that keeps a table whose offsets
  // all point at one long string from taking time and memory beyond measure.
  const uint64_t stringRoom = size - headSize;
  uint64_t stringBytes = 0;
  if (size >= kTextBlockByteLimit)
    return Fail(error, "too large for a table (" + std::to_string(size) + " bytes)", entries);
  std::vector<Entry> found(count);
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = found[i];
    const unsigned char* record = table + OffsetRecordAt(i);
    entry.keyOffset = GetUint32(record);
    entry.valueOffset = GetUint32(record + 4);
    const uint32_t keyOffset = entry.keyOffset;
    const uint32_t valueOffset = entry.valueOffset;
    std::string reason = OffsetProblem("key", keyOffset, headSize, size);
    if (!reason.empty())
      return Fail(error, EntryError(i, reason), entries);
    if (!KeyLength(table, size, keyOffset, entry.keyLength))
      return Fail(error, EntryError(i, "key has no terminator"), entries);
    stringBytes += uint64_t(entry.keyLength) + 1;
    if (stringBytes > stringRoom)
      return Fail(error, EntryError(i, "strings overlap"), entries);
    if (valueOffset & 1)
      return Fail(error, EntryError(i, "value offset " + std::to_string(valueOffset) + " is odd"),
                  entries);
    reason = OffsetProblem("value", valueOffset, headSize, size);
    if (!reason.empty())
      return Fail(error, EntryError(i, reason), entries);
    if (!ValueLength(table, size, valueOffset, entry.valueLength))
      return Fail(error, EntryError(i, "value has no terminator"), entries);
    stringBytes += 2 * (uint64_t(entry.valueLength) + 1);
    if (stringBytes > stringRoom)
      return Fail(error, EntryError(i, "strings overlap"), entries);
  }
  // The entries refer into a copy of the table's bytes, where every string
  // already stands with its terminator.
  entries.block.resize(size / 2 + 1);
  entries.block.back() = 0;
  std::memcpy(entries.block.data(), bytes, size);
  entries.entries.swap(found);
  return true;
}

bool ReadStringTableFile(const std::string& name, EntryList& table, std::string& error) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(name, bytes, kStringTableSizeLimit);
  if (!read) {
    error = read.reason;
    return false;
  }
  return ReadStringTable(bytes.data(), bytes.size(), table, error);
}
