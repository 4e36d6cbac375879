// Fuzz target: the table reader on any bytes. It gives an error or entries,
// never a crash or a read outside the bytes; what it reads, written anew,
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "table/format.h"
#include "table/string_table.h"
#include "table/table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size]);
  if (size > 0)
    std::memcpy(exact.get(), data, size);
  EntryList entries = {{"stale", u"entry"}};
  std::string error;
  if (!ReadStringTable(exact.get(), size, entries, error)) {
    Check(entries.empty(), "a refused table leaves no entries");
    Check(!error.empty(), "a refused table has a reason");
    return 0;
  }
  Check(size >= kTableHeadSize, "a table has a header");
  uint32_t count;
  std::memcpy(&count, data + 4, 4);
  Check(entries.size() == count, "one entry per record");
  uint64_t stringBytes = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view key = entries.Key(i);
    const std::u16string_view value = entries.Value(i);
    Check(key.find('\0') == std::string_view::npos, "a key holds no zero byte");
    Check(value.find(u'\0') == std::u16string_view::npos, "a value holds no zero unit");
    Check(key.data()[key.size()] == 0 && value.data()[value.size()] == 0,
          "each string is followed by its terminator");
    stringBytes += key.size() + 1 + 2 * (value.size() + 1);
  }
  Check(stringBytes <= size - KeysStartOf(count), "strings fit after the offset table");

  // The canonical table of what was read holds the same entries.
  std::string canonical;
  StringTableBytes(entries, canonical);
  // Overlapping strings may share bytes; the filler byte may add one.
  Check(canonical.size() == StringTableSize(entries) && canonical.size() <= size + 1,
        "canonical size");
  EntryList again;
  Check(ReadStringTable(canonical.data(), canonical.size(), again, error),
        "the canonical table reads");
  Check(SameEntries(again, entries), "and holds the same entries");
  return 0;
}
