// The table format byte for byte, and the safe replacement of the table file.
#include "table/string_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console_capture.h"
#include "entry_printing.h"
#include "table/echo.h"
#include "table/table_reader.h"
#include "table_bytes.h"
#include "test_util.h"

namespace {

const EntryList kOneEntry = {{"A", u"B"}};

struct TableCase {
  const char* name;
  EntryList entries;
  std::string bytes;
};

TEST(WriteStringTableToTest, WritesTheFormatByteForByte) {
  const TableCase cases[] = {
      {"no entries", {}, Bytes({0x46, 0x43, 0x4F, 0x4C, 0, 0, 0, 0})},
      {"one entry, keys end at an even offset",
       {{"A", u"B"}},
       Bytes({0x46, 0x43, 0x4F, 0x4C, 1, 0, 0, 0, 16, 0, 0, 0, 18, 0, 0, 0,  //
              'A', 0, 'B', 0, 0, 0})},
      {"keys end at an odd offset: the filler byte",
       {{"NO", u"No"}, {"YES", u"Yes"}},
       Bytes({0x46, 0x43, 0x4F, 0x4C, 2, 0, 0, 0,  //
              24, 0, 0, 0, 32, 0, 0, 0, 27, 0, 0, 0, 38, 0, 0, 0,  //
              'N', 'O', 0, 'Y', 'E', 'S', 0, 0xFF,  //
              'N', 0, 'o', 0, 0, 0, 'Y', 0, 'e', 0, 's', 0, 0, 0})},
      {"keys end at an even offset: no filler byte",
       {{"NO", u"No"}, {"YE", u"Yes"}},
       Bytes({0x46, 0x43, 0x4F, 0x4C, 2, 0, 0, 0,  //
              24, 0, 0, 0, 30, 0, 0, 0, 27, 0, 0, 0, 36, 0, 0, 0,  //
              'N', 'O', 0, 'Y', 'E', 0,  //
              'N', 0, 'o', 0, 0, 0, 'Y', 0, 'e', 0, 's', 0, 0, 0})},
      {"empty strings, equal keys and units written unchanged",
       {{"", u""}, {"K\xE9", u"\uFFFF\u0100"}, {"k\xE9", u"\xD83D\r"}},
       Bytes({0x46, 0x43, 0x4F, 0x4C, 3, 0, 0, 0,  //
              32, 0, 0, 0, 40, 0, 0, 0, 33, 0, 0, 0, 42, 0, 0, 0, 36, 0, 0, 0, 48, 0, 0, 0,  //
              0, 'K', 0xE9, 0, 'k', 0xE9, 0, 0xFF,  //
              0, 0, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0x3D, 0xD8, 0x0D, 0, 0, 0})},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableBytes(c.entries), c.bytes);
    EXPECT_EQ(StringTableSize(c.entries), c.bytes.size());
    std::string memory = "old bytes";
    StringTableBytes(c.entries, memory);
    EXPECT_EQ(memory, c.bytes);
  }
}

TEST(WriteStringTableToTest, AFailingStreamIsReported) {
  // One chunk, and many chunks written from several threads, all failing.
  EntryList many;
  for (int i = 0; i < 20000; ++i)
    AddEntry(many, "KEY_" + std::to_string(i), u"value");
  for (const EntryList* list : std::vector<const EntryList*>{&kOneEntry, &many}) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(WriteStringTableTo(full, *list)) << list->size();
    std::fclose(full);
  }
}

TEST(WriteStringTableToTest, ManyEntriesAndAStringLargerThanAWriteBlockComeOutWhole) {
  EntryList aEntries;
  for (int i = 0; i < 30000; ++i) {
    if (i == 12345)
      AddEntry(aEntries, std::string(300000, 'K'), std::u16string(200000, u'\u20AC'));
    AddEntry(aEntries, "KEY_" + std::to_string(i), u"Value " + std::u16string(i % 50, u'\xE9'));
  }
  std::string bytes = TableBytes(aEntries);
  EXPECT_EQ(bytes.size(), StringTableSize(aEntries));
  std::string memory;
  StringTableBytes(aEntries, memory);
  EXPECT_TRUE(memory == bytes);
  // A stream in memory takes its bytes from one thread, in one pass: the same bytes.
  char* buffer = nullptr;
  size_t length = 0;
  FILE* stream = open_memstream(&buffer, &length);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteStringTableTo(stream, aEntries));
  std::fclose(stream);
  EXPECT_TRUE(std::string(buffer, length) == bytes);
  std::free(buffer);
  EntryList table;
  std::string error;
  ASSERT_TRUE(ReadStringTable(bytes.data(), bytes.size(), table, error)) << error;
  EXPECT_TRUE(table == aEntries);  // no printing of 300000-byte keys
}

// Runs each test in a scratch folder, since tables are written to the current directory.
class WriteStringTableTest : public testing::Test {
 protected:
  ScratchDir dir_;
  InDirectory in_{dir_.path};
};

const EntryList kEntries = {{"NO", u"No"}, {"YES", u"Yes"}};

TEST_F(WriteStringTableTest, ReplacesAnOlderLongerTableWhole) {
  WriteFileBytes("bstrings.eng", std::string(1000, 'x'));
  std::string error = "untouched";
  EXPECT_TRUE(WriteStringTable("strings.eng", kEntries, error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), TableBytes(kEntries));
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(WriteStringTableTest, ADirectoryOfThatNameStaysAndNothingIsLeftBehind) {
  ASSERT_EQ(mkdir("bstrings.eng", 0755), 0);
  std::string error;
  EXPECT_FALSE(WriteStringTable("strings.eng", kEntries, error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
  EXPECT_TRUE(ListDir("bstrings.eng").empty());
}

// The echo of a list, line by line as the console rules make it.
std::string PlainEcho(const EntryList& aEntries) {
  std::string echo;
  for (size_t i = 0; i < aEntries.size(); ++i) {
    for (char byte : aEntries.Key(i))
      echo += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    echo += " == '";
    for (char16_t unit : aEntries.Value(i))
      echo += unit == u'\n' ? std::string("\r\n") : std::string(1, unit <= 0xFF ? char(unit) : '?');
    echo += "'\r\r\n";
  }
  return echo;
}

TEST_F(WriteStringTableTest, TheEchoInTheWritingPassIsTheEchoOfTheList) {
  // Enough entries for every buffer of the pass to fill several times, and
  // for the echo to be made in many chunks at once.
  EntryList aEntries;
  for (int i = 0; i < 20000; ++i)
    AddEntry(aEntries, "K" + std::to_string(i * 7919 % 20000),
             u"v\n" + std::u16string(i % 30, u'\u20AC') + (i % 3 ? u"\xE9" : u""));
  std::string echo;
  {
    CapturedConsole out;
    EchoEntries(aEntries);
    echo = out.Text();
  }
  EXPECT_TRUE(echo == PlainEcho(aEntries));
  {
    CapturedConsole out;
    std::string error;
    EXPECT_TRUE(EchoAndWriteStringTable("strings.eng", aEntries, error));
    EXPECT_TRUE(out.Text() == echo);
  }
  EXPECT_TRUE(ReadFileBytes("bstrings.eng") == TableBytes(aEntries));
  // Without a table to write, the echo is the same.
  ASSERT_EQ(std::remove("bstrings.eng"), 0);
  ASSERT_EQ(mkdir("bstrings.eng", 0755), 0);
  CapturedConsole out;
  std::string error;
  EXPECT_FALSE(EchoAndWriteStringTable("strings.eng", aEntries, error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(out.Text() == echo);
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

// Root may replace a read-only file and write into any folder, so as root
// these writes run as an unprivileged user, bound by permissions as anyone is.
std::string WriteUnprivileged(const std::string& folder) {
  return RunUnprivileged(folder, [] {
    std::string error;
    bool written = WriteStringTable("strings.eng", kEntries, error);
    return std::string(written ? "written" : "refused") + ": " + error;
  });
}

TEST_F(WriteStringTableTest, AReadOnlyTableStaysAsItWas) {
  WriteFileBytes("bstrings.eng", "old");
  ASSERT_EQ(chmod("bstrings.eng", 0444), 0);
  std::string result = WriteUnprivileged(dir_.path);
  EXPECT_EQ(result, "refused: Permission denied");
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), "old");
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(WriteStringTableTest, AFolderThatMayNotBeWrittenGivesTheReason) {
  ASSERT_EQ(chmod(".", 0555), 0);
  std::string result = WriteUnprivileged(dir_.path);
  EXPECT_EQ(result, "refused: Permission denied");
  EXPECT_TRUE(ListDir(".").empty());
}

TEST_F(WriteStringTableTest, ATableOfTwoGibibytesIsRefusedBeforeAnythingIsWritten) {
  // 8 + 8 + 2 + 2 * (2^30 - 8) bytes: 2^31 + 2, past the reach of 32-bit
  // offsets. The block is never touched, so it takes no memory.
  EntryList huge;
  huge.block.resize(size_t(1) << 30);
  huge.entries.push_back(Entry{0, 1, 4, (uint32_t(1) << 30) - 9});
  ASSERT_GE(StringTableSize(huge), kStringTableSizeLimit);
  std::string error;
  EXPECT_FALSE(WriteStringTable("strings.eng", huge, error));
  EXPECT_EQ(error, "the table would reach 2 GiB, beyond the reach of its 32-bit offsets");
  EXPECT_TRUE(ListDir(".").empty());
}

TEST_F(WriteStringTableTest, AFullDiskKeepsTheOlderTable) {
  FullDiskFolder full(dir_.File("small"), "64k");
  if (!full.disk.mounted)
    GTEST_SKIP() << full.disk.error;
  full.FillUp();
  InDirectory inSmall(full.disk.path);
  // A list of one chunk, and one of many whose chunks fail on several threads.
  for (int count : {500, 20000}) {
    EntryList many;
    for (int i = 0; i < count; ++i)
      AddEntry(many, "KEY_" + std::to_string(i), std::u16string(40, u'v'));
    std::string error;
    EXPECT_FALSE(WriteStringTable("strings.eng", many, error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(full.KeptOlderTable({"bstrings.eng", "filler"}), "");
    CapturedConsole out;
    error.clear();
    EXPECT_FALSE(EchoAndWriteStringTable("strings.eng", many, error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(out.Text() == PlainEcho(many)) << count;
    EXPECT_EQ(full.KeptOlderTable({"bstrings.eng", "filler"}), "");
  }
}

TEST_F(WriteStringTableTest, ATableThatFindsNoRoomAsksOnceMoreAfterTheWait) {
  FullDiskFolder full(dir_.File("small"), "64k");
  if (!full.disk.mounted)
    GTEST_SKIP() << full.disk.error;
  full.FillUp();
  InDirectory inSmall(full.disk.path);
  EntryList many;
  for (int i = 0; i < 500; ++i)
    AddEntry(many, "KEY_" + std::to_string(i), std::u16string(20, u'v'));
  // A wait after which there is no more room: the room is asked for once
  // more, and the table is not written.
  int waits = 0;
  std::string error;
  EXPECT_FALSE(WriteStringTable("strings.eng", many, error, [&waits] { return ++waits > 0; }));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(full.KeptOlderTable({"bstrings.eng", "filler"}), "");
  // A wait in which room comes free: the table is written.
  waits = 0;
  EXPECT_TRUE(WriteStringTable("strings.eng", many, error, [&waits] {
    ++waits;
    return std::remove("filler") == 0;
  }));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), TableBytes(many));
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

}  // namespace
