// LoadSourceFile: the text after the two skipped bytes, as whole units.
#include "source/source_file.h"

#include <gtest/gtest.h>

#include "base/open_file.h"
#include "test_util.h"

namespace {

struct LoadCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// A unit is two bytes, lowest first: AC 20 is U+20AC. The first two bytes are dropped whatever
// they are, so "STR" without a mark becomes "TR".
TEST(LoadSourceFileTest, TakesTheWholeUnitsAfterTheFirstTwoBytes) {
  const LoadCase cases[] = {
      {"byte-order mark", Bytes({0xFF, 0xFE, 'A', 0, 0xAC, 0x20}), u"A\u20AC"},
      {"no byte-order mark loses the first unit", Bytes({'S', 0, 'T', 0, 'R', 0}), u"TR"},
      {"odd last byte is dropped", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), u"A"},
      {"zero units are kept", Bytes({0xFF, 0xFE, 0, 0, 'x', 0}), std::u16string(u"\0x", 2)},
      {"two bytes", Bytes({0xFF, 0xFE}), u""},
      {"one byte", Bytes({0xFF}), u""},
      {"empty file", "", u""},
  };
  ScratchDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File("strings.eng"), c.bytes);
    FileStatus status;
    FILE* stream = OpenRegularFile(dir.File("strings.eng"), status);
    ASSERT_NE(stream, nullptr);
    TextBlock text;
    ASSERT_TRUE(LoadSourceFile(stream, text));
    // The block holds one unit more than the text, a closing zero. Six bytes with a mark give two
    // units of text and a size of 3.
    ASSERT_EQ(text.size(), c.text.size() + 1);
    EXPECT_EQ(std::u16string(text.data(), c.text.size()), c.text);
    EXPECT_EQ(text.back(), 0);
    // The same text again, with the first two bytes beside it.
    stream = OpenRegularFile(dir.File("strings.eng"), status);
    ASSERT_NE(stream, nullptr);
    TextBlock again;
    // Starts with old content so that the load must replace it, also for the files that have only
    // one byte or none to give.
    std::string head = "stale";
    ASSERT_TRUE(LoadSourceFile(stream, again, head));
    EXPECT_EQ(head, c.bytes.substr(0, 2));
    EXPECT_EQ(std::u16string(again.data(), again.size()), std::u16string(text.data(), text.size()));
  }
}

// A failed read must leave the block empty, without even the closing zero, so that it differs from
// an empty file, which loads with a size of 1.
TEST(LoadSourceFileTest, AFailedReadIsReported) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(u"STR_A\nB\n$\n"));
  // A stream opened for appending has a size but cannot be read.
  FILE* stream = std::fopen(dir.File("strings.eng").c_str(), "ab");
  ASSERT_NE(stream, nullptr);
  TextBlock text;
  EXPECT_FALSE(LoadSourceFile(stream, text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
