// Fuzz target: parse, sort, write and read back. The table must hold exactly
// the sorted entries and keep the format's invariants: offsets in order,
// value offsets even, the filler byte exactly when the keys end at an odd
// offset, and the length that the formula gives. The sort in buckets, as a
// large list is sorted on several cores, gives the same order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "base/byte_order.h"
#include "base/key_fold.h"
#include "source/parse.h"
#include "table/format.h"
#include "table/key_order.h"
#include "table/string_table.h"
#include "table/table_reader.h"

namespace {

// The entries as pairs in a total order, to compare two lists as multisets.
std::vector<std::pair<std::string, std::u16string>> SortedPairs(const EntryList& list) {
  std::vector<std::pair<std::string, std::u16string>> pairs;
  for (size_t i = 0; i < list.size(); ++i)
    pairs.emplace_back(list.Key(i), list.Value(i));
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::string TableOf(const EntryList& aEntries) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* stream = open_memstream(&buffer, &length);
  Check(stream != nullptr, "open_memstream");
  Check(WriteStringTableTo(stream, aEntries), "WriteStringTableTo reports no error");
  Check(std::fclose(stream) == 0, "fclose");
  std::string bytes(buffer, length);
  std::free(buffer);
  std::string memory;
  StringTableBytes(aEntries, memory);
  Check(memory == bytes, "the table in memory is the table on the stream");
  return bytes;
}

// The layout, worked out from the bytes alone, against the entries.
void CheckLayout(const std::string& bytes, const EntryList& aEntries) {
  const unsigned char* table = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t n = aEntries.size();
  Check(bytes.size() >= KeysStartOf(n), "room for the header and the offset table");
  Check(StartsAsTable(bytes), "magic");
  Check(GetUint32(table + 4) == n, "count");
  uint64_t keyBlock = 0;
  uint64_t valueBlock = 0;
  for (size_t i = 0; i < aEntries.size(); ++i) {
    keyBlock += aEntries.Key(i).size() + 1;
    valueBlock += 2 * (aEntries.Value(i).size() + 1);
  }
  const uint64_t filler = keyBlock & 1;
  Check(bytes.size() == KeysStartOf(n) + keyBlock + filler + valueBlock,
        "length as the formula gives");
  Check(bytes.size() == StringTableSize(aEntries), "StringTableSize");
  uint64_t key = KeysStartOf(n);
  uint64_t value = key + keyBlock + filler;
  if (filler)
    Check(table[key + keyBlock] == kTableFiller, "the filler byte is 0xFF");
  for (uint64_t i = 0; i < n; ++i) {
    const std::string_view entryKey = aEntries.Key(i);
    const std::u16string_view entryValue = aEntries.Value(i);
    Check(GetUint32(table + OffsetRecordAt(i)) == key, "key offsets back to back, in order");
    Check(GetUint32(table + OffsetRecordAt(i) + 4) == value, "value offsets back to back, in order");
    Check(value % 2 == 0, "value offsets even");
    Check(std::memcmp(table + key, entryKey.data(), entryKey.size()) == 0 &&
              table[key + entryKey.size()] == 0,
          "key bytes");
    Check(std::memcmp(table + value, entryValue.data(), 2 * entryValue.size()) == 0 &&
              table[value + 2 * entryValue.size()] == 0 &&
              table[value + 2 * entryValue.size() + 1] == 0,
          "value units");
    key += entryKey.size() + 1;
    value += 2 * (entryValue.size() + 1);
  }
  Check(value == bytes.size(), "the last value ends the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietConsole();
  ParsedSource parsed;
  ParseSource(TextFromBytes(data, size), parsed);
  const EntryList& list = parsed.entries;

  EntryList sorted = list;
  SortEntries(sorted);
  for (size_t i = 1; i < sorted.size(); ++i) {
    const int order = CompareKeys(sorted.Key(i - 1), sorted.Key(i));
    Check(order <= 0, "sorted into key order");
    // Equal keys keep their file order: the strings of a parsed list stand
    // in file order in the block.
    if (order == 0)
      Check(sorted.entries[i - 1].keyOffset < sorted.entries[i].keyOffset,
            "equal keys in file order");
  }
  Check(SortedPairs(list) == SortedPairs(sorted), "the sort keeps every entry");
  if (!list.empty()) {
    const size_t buckets = 2 + data[0] % 31;
    const size_t ranges = 1 + data[size - 1] % 7;
    Check(KeyOrderInBuckets(list, buckets, ranges) == KeyOrder(list),
          "the sort in buckets gives the same order");
  }

  const std::string bytes = TableOf(sorted);
  CheckLayout(bytes, sorted);

  std::unique_ptr<char[]> copy(new char[bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  EntryList read;
  std::string error;
  Check(ReadStringTable(copy.get(), bytes.size(), read, error), "the table reads back");
  Check(SameEntries(read, sorted), "it reads back to exactly the sorted entries");
  return 0;
}
