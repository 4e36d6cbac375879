// The table reader: everything the writer makes reads back to the same
// entries; damaged tables give errors and never a read outside the bytes.
#include "table/table_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>

#include "e2e_fixtures.h"
#include "entry_printing.h"
#include "base/byte_order.h"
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
  AppendUint32(bytes, count);
  for (uint32_t offset : offsets)
    AppendUint32(bytes, offset);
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
       "entry 1: key offset 22 is beyond the end of the file"},
      {"key offset into the header", Head(1, {8, 18}) + valid.substr(16),
       "entry 1: key offset 8 points into the header"},
      {"key without terminator", Head(1, {16, 16}) + "AB", "entry 1: key has no terminator"},
      {"odd value offset", Head(1, {16, 19}) + valid.substr(16), "entry 1: value offset 19 is odd"},
      {"value offset beyond the end", Head(1, {16, 22}) + valid.substr(16),
       "entry 1: value offset 22 is beyond the end of the file"},
      {"value offset into the header", Head(1, {16, 4}) + valid.substr(16),
       "entry 1: value offset 4 points into the header"},
      {"value without terminator", valid.substr(0, 21), "entry 1: value has no terminator"},
      {"value cut after its first unit", Head(1, {16, 18}) + "A" + nul + "B" + nul,
       "entry 1: value has no terminator"},
      {"both entries share one key", Head(2, {24, 26, 24, 26}) + "A" + nul + Utf16Bytes(u"B") + nul + nul,
       "entry 2: strings overlap"},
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

uint32_t Uint32At(const std::string& bytes, size_t at) {
  return GetUint32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// The reader's answer checked against the bytes it read: a refusal gives one
// of its reasons and no entries; an accepted table gives, for every offset
// pair of its header, the strings those offsets point at (each with its
// terminator in the bytes), and these entries make a table that reads back
// the same. "" when all holds, else what does not.
// The reason with each number in it written as N.
std::string ReasonShape(const std::string& reason) {
  std::string shape;
  for (size_t i = 0; i < reason.size(); ++i) {
    if (reason[i] < '0' || reason[i] > '9')
      shape += reason[i];
    else if (i == 0 || reason[i - 1] < '0' || reason[i - 1] > '9')
      shape += 'N';
  }
  return shape;
}

std::string CheckAnswer(const std::string& bytes, const ReadResult& result) {
  static const std::set<std::string> kReasons = {
      "too short for a table header (N bytes)",
      "not a string table (bad magic)",
      "entry count N goes beyond the end of the file",
      "entry N: key offset N is beyond the end of the file",
      "entry N: key offset N points into the header",
      "entry N: key has no terminator",
      "entry N: value offset N is odd",
      "entry N: value offset N is beyond the end of the file",
      "entry N: value offset N points into the header",
      "entry N: value has no terminator",
      "entry N: strings overlap",
  };
  if (!result.ok) {
    if (kReasons.count(ReasonShape(result.error)) == 0)
      return "unknown reason '" + result.error + "'";
    return result.entries.empty() ? "" : "entries beside the error";
  }
  if (!result.error.empty())
    return "an error beside the entries";
  if (Uint32At(bytes, 4) != result.entries.size())
    return "the count differs from the header's";
  for (size_t i = 0; i < result.entries.size(); ++i) {
    const std::string key = std::string(result.entries.Key(i)) + std::string(1, '\0');
    const std::string value = TableValue(std::u16string(result.entries.Value(i)));
    if (bytes.compare(Uint32At(bytes, 8 + 8 * i), key.size(), key) != 0)
      return "entry " + std::to_string(i) + ": the key is not the one at its offset";
    if (bytes.compare(Uint32At(bytes, 12 + 8 * i), value.size(), value) != 0)
      return "entry " + std::to_string(i) + ": the value is not the one at its offset";
  }
  std::string again;
  StringTableBytes(result.entries, again);
  ReadResult reread = Read(again);
  if (!reread.ok || !SameEntries(reread.entries, result.entries))
    return "the entries do not make a table that reads back the same";
  return "";
}

// Any byte changed to any value, and random bytes behind a valid magic: the
// reader answers every time, and what it accepts is what the bytes hold. A
// change inside a string, to another byte that is not zero, leaves a table
// of the same layout: the entries then make exactly the changed bytes.
TEST(ReadStringTableTest, AnyBytesAreSafe) {
  const EntryList original = {{"NO", u"No"}, {"YES", u"Yes"}};
  const std::string table = TableBytes(original);
  const size_t stringsStart = 8 + 8 * original.size();
  const size_t filler = stringsStart + 7;
  ASSERT_EQ(static_cast<unsigned char>(table[filler]), 0xFF);
  for (size_t at = 0; at < table.size(); ++at) {
    for (int value : {0x00, 0x01, 0x07, 0x18, 0x7F, 0x80, 0xFE, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " made " << value);
      std::string damaged = table;
      damaged[at] = static_cast<char>(value);
      ReadResult result = Read(damaged);
      EXPECT_EQ(CheckAnswer(damaged, result), "");
      if (at >= stringsStart && at != filler && table[at] != '\0' && value != 0) {
        ASSERT_TRUE(result.ok) << result.error;
        std::string again;
        StringTableBytes(result.entries, again);
        EXPECT_EQ(again, damaged);
      }
    }
  }
  std::mt19937 random(11);
  size_t accepted = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = "FCOL";
    bytes.push_back(static_cast<char>(random() % 6));
    bytes += std::string(3, '\0');
    size_t size = random() % 120;
    for (size_t i = 0; i < size; ++i)
      bytes.push_back(static_cast<char>(random() % 4 == 0 ? random() % 64 : random() % 256));
    ReadResult result = Read(bytes);
    SCOPED_TRACE(testing::Message() << "round " << round);
    EXPECT_EQ(CheckAnswer(bytes, result), "");
    size_t stringBytes = 0;
    for (size_t i = 0; i < result.entries.size(); ++i)
      stringBytes += result.entries.Key(i).size() + 1 + 2 * (result.entries.Value(i).size() + 1);
    EXPECT_LE(stringBytes, bytes.size());
    accepted += result.ok;
  }
  // Random bytes behind the header seldom make a table; some must, or the
  // answers checked above were all refusals.
  EXPECT_GT(accepted, 0u);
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
  EXPECT_EQ(result.error, "entry 2: strings overlap");
}

}  // namespace
