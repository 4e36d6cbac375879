// The table reader: everything the writer makes reads back to the same
// entries; damaged tables give errors and never a read outside the bytes.
#include "table/table_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

#include "entry_printing.h"
#include "table/string_table.h"
#include "table_bytes.h"
#include "test_util.h"

namespace {

struct ReadResult {
  bool ok;
  EntryList entries;
  std::string error;
};

// Reads from a heap block of exactly the table's size, so that the sanitizer
// build catches a read of even one byte past the end.
ReadResult Read(const std::string& bytes) {
  std::unique_ptr<char[]> exact(new char[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  ReadResult result;
  result.entries = {{"stale", u"entry"}};
  result.ok = ReadStringTable(exact.get(), bytes.size(), result.entries, result.error);
  return result;
}

EntryList RandomEntries(std::mt19937& random, int count) {
  EntryList aEntries;
  for (int i = 0; i < count; ++i) {
    std::string key(random() % 12, ' ');
    for (char& byte : key)
      byte = static_cast<char>(1 + random() % 255);
    std::u16string value(random() % 20, u' ');
    for (char16_t& unit : value)
      unit = static_cast<char16_t>(1 + random() % 0xFFFF);
    AddEntry(aEntries, key, value);
  }
  return aEntries;
}

TEST(ReadStringTableTest, ReadsBackWhatTheWriterWrote) {
  std::vector<EntryList> lists = {
      {},
      {{"A", u"B"}},
      {{"NO", u"No"}, {"YES", u"Yes"}},  // filler byte
      {{"NO", u"No"}, {"YE", u"Yes"}},   // no filler byte
      {{"", u""}, {"", u"x"}, {"k", u""}},
      {{"MENU_START\r", u"Start\r"}, {"MENU_START\r", u"Again\r"}},  // equal keys stay apart
      {{"K\xE9\xFF", u"\uFFFF\u0100\xD83D\r"}},
  };
  std::mt19937 random(7);
  for (int count : {1, 2, 3, 50, 1000})
    lists.push_back(RandomEntries(random, count));
  for (const EntryList& aEntries : lists) {
    SCOPED_TRACE(testing::Message() << aEntries.size() << " entries");
    ReadResult result = Read(TableBytes(aEntries));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.entries, aEntries);
  }
}

// The header of a table with `count` entries followed by their offset pairs.
std::string Head(uint32_t count, std::initializer_list<uint32_t> offsets) {
  std::string bytes = "FCOL";
  auto put = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(count);
  for (uint32_t offset : offsets)
    put(offset);
  return bytes;
}

TEST(ReadStringTableTest, DamagedTablesGiveTheirErrors) {
  const std::string nul(1, '\0');
  const std::string valid = Head(1, {16, 18}) + "A" + nul + Utf16Bytes(u"B") + nul + nul;
  ASSERT_TRUE(Read(valid).ok);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"no bytes", "", "too short for a table header (0 bytes)"},
      {"half a header", std::string("FCOL\1\0\0", 7), "too short for a table header (7 bytes)"},
      {"bad magic", "FCOl" + valid.substr(4), "not a string table (bad magic)"},
      {"count beyond the end", Head(2, {16, 18}) + valid.substr(16),
       "entry count 2 goes beyond the end of the file"},
      {"a huge count", Head(0xFFFFFFFF, {}), "entry count 4294967295 goes beyond the end of the file"},
      {"key offset beyond the end", Head(1, {22, 18}) + valid.substr(16),
       "entry 0: key offset 22 is beyond the end of the file"},
      {"key offset into the header", Head(1, {8, 18}) + valid.substr(16),
       "entry 0: key offset 8 points into the header"},
      {"key without terminator", Head(1, {16, 16}) + "AB", "entry 0: key has no terminator"},
      {"odd value offset", Head(1, {16, 19}) + valid.substr(16), "entry 0: value offset 19 is odd"},
      {"value offset beyond the end", Head(1, {16, 22}) + valid.substr(16),
       "entry 0: value offset 22 is beyond the end of the file"},
      {"value offset into the header", Head(1, {16, 4}) + valid.substr(16),
       "entry 0: value offset 4 points into the header"},
      {"value without terminator", valid.substr(0, 21), "entry 0: value has no terminator"},
      {"value cut after its first unit", Head(1, {16, 18}) + "A" + nul + "B" + nul,
       "entry 0: value has no terminator"},
      {"both entries share one key", Head(2, {24, 26, 24, 26}) + "A" + nul + Utf16Bytes(u"B") + nul + nul,
       "entry 1: strings overlap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = Read(c.bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(result.entries.empty());
  }
}

TEST(ReadStringTableTest, EveryTruncationIsAnError) {
  const std::string table = TableBytes({{"NO", u"No"}, {"YES", u"Yes"}, {"", u""}});
  for (size_t size = 0; size < table.size(); ++size) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    ReadResult result = Read(table.substr(0, size));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
  }
}

// Any byte changed to any value, and random bytes behind a valid magic: the
// reader answers every time, and what it accepts stays within the bytes.
TEST(ReadStringTableTest, AnyBytesAreSafe) {
  const std::string table = TableBytes({{"NO", u"No"}, {"YES", u"Yes"}});
  for (size_t at = 0; at < table.size(); ++at) {
    for (int value : {0x00, 0x01, 0x07, 0x18, 0x7F, 0x80, 0xFE, 0xFF}) {
      std::string damaged = table;
      damaged[at] = static_cast<char>(value);
      ReadResult result = Read(damaged);
      EXPECT_EQ(result.ok, result.error.empty());
    }
  }
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = "FCOL";
    bytes.push_back(static_cast<char>(random() % 6));
    bytes += std::string(3, '\0');
    size_t size = random() % 120;
    for (size_t i = 0; i < size; ++i)
      bytes.push_back(static_cast<char>(random() % 4 == 0 ? random() % 64 : random() % 256));
    ReadResult result = Read(bytes);
    EXPECT_EQ(result.ok, result.error.empty());
    size_t stringBytes = 0;
    for (size_t i = 0; i < result.entries.size(); ++i)
      stringBytes += result.entries.Key(i).size() + 1 + 2 * (result.entries.Value(i).size() + 1);
    EXPECT_LE(stringBytes, bytes.size());
  }
}

TEST(ReadStringTableTest, OffsetsThatAllPointAtOneLongStringAreRefused) {
  // 20000 entries on one 100000-byte value: copied out, they would take 4 GB.
  const uint32_t count = 20000;
  const uint32_t strings = 8 + 8 * count;
  std::string bytes = Head(count, {});
  for (uint32_t i = 0; i < count; ++i)
    bytes += Head(0, {strings, strings + 2}).substr(8);
  bytes += std::string(2, '\0') + std::string(100000, 'v') + std::string(2, '\0');
  ReadResult result = Read(bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "entry 1: strings overlap");
}

}  // namespace
