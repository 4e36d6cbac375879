// The console writer: the text-stream rule and the byte for each wide unit.
#include "console/console.h"

#include <gtest/gtest.h>

#include "console_capture.h"
#include "test_util.h"

namespace {

TEST(ConsoleTest, NarrowTextGetsACarriageReturnBeforeEveryLineFeed) {
  CapturedConsole out;
  ConsoleWrite("Done\r\n\r\n");
  ConsoleWrite(std::string("a\nb\0c%s\r", 8));
  EXPECT_EQ(out.Text(), std::string("Done\r\r\n\r\r\na\r\nb\0c%s\r", 19));
}

TEST(ConsoleTest, WideUnitsBecomeTheirByteOrAQuestionMark) {
  CapturedConsole out;
  const char16_t units[] = {u'A', 0x00E9, 0x00FF, 0x0100, 0x20AC, 0xD83D, u'\n', 0x0000, u'\r', u'z'};
  ConsoleWriteWide(units, sizeof units / sizeof units[0]);
  EXPECT_EQ(out.Text(), Bytes({'A', 0xE9, 0xFF, '?', '?', '?', '\r', '\n', 0x00, '\r', 'z'}));
}

TEST(ConsoleTest, NothingIsLostWhereTheBufferFills) {
  CapturedConsole out;
  const std::string lineFeeds(200001, '\n');
  ConsoleWrite(lineFeeds);
  std::string expected;
  for (size_t i = 0; i < lineFeeds.size(); ++i)
    expected += "\r\n";
  EXPECT_EQ(out.Text(), expected);
}

TEST(ConsoleTest, WideTextIsWholeWhereTheBufferFills) {
  CapturedConsole out;
  std::u16string units;
  std::string expected;
  for (int i = 0; i < 150000; ++i) {
    const char16_t unit = i % 7 == 0 ? u'\n' : (i % 11 == 0 ? u'\u20AC' : static_cast<char16_t>(0x20 + i % 0xE0));
    units += unit;
    expected += unit == u'\n' ? "\r\n" : std::string(1, unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  ConsoleWriteWide(units);
  ConsoleWriteWide(std::u16string(70000, u'x'));
  expected += std::string(70000, 'x');
  EXPECT_EQ(out.Text(), expected);
}

}  // namespace
