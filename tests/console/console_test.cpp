// The console writer: the text-stream rule and the byte for each wide unit.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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

TEST(ConsoleTest, EveryUnitAtEveryPlaceOfAPiece) {
  // The writer converts several units at once: a piece of each length up to
  // 40 holds one telling unit at each place among plain ones. Only U+000A is
  // a line feed; units whose low byte is 0A or whose high byte is set are not.
  const char16_t telling[] = {u'\n', 0x010A, 0x0A0A, 0xFF0A, 0x0100, 0x00FF, 0x8000, 0x0000};
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (char16_t unit : telling) {
        std::u16string piece(length, u'a');
        piece[at] = unit;
        std::string expected(at, 'a');
        expected += unit == u'\n' ? "\r\n" : std::string(1, unit <= 0xFF ? char(unit) : '?');
        expected += std::string(length - at - 1, 'a');
        CapturedConsole out;
        ConsoleWriteWide(piece);
        ASSERT_EQ(out.Text(), expected) << "length " << length << ", unit " << int(unit) << " at " << at;
      }
    }
  }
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

// Some console text of every kind, longer than the writer's buffer.
void WriteSomeText() {
  ConsoleWrite("Processing 'strings.eng'...\r\n");
  ConsoleWriteWide(u"Unknown escape character 't' - ignoring\r\n.");
  for (int i = 0; i < 3000; ++i) {
    ConsoleWrite("KEY_" + std::to_string(i) + " == '");
    ConsoleWriteWide(std::u16string(u"v\n\u00E9\u20AC") + std::u16string(size_t(i % 40), u'x'));
    ConsoleWrite("'\r\n");
  }
}

TEST(ConsoleHoldTest, HoldsTheBytesThatStandardOutputWouldGet) {
  std::string direct;
  {
    CapturedConsole out;
    WriteSomeText();
    direct = out.Text();
  }
  CapturedConsole out;
  std::string held;
  {
    ConsoleHold hold(held);
    WriteSomeText();
  }
  EXPECT_EQ(out.Text(), "");  // nothing reached standard output
  EXPECT_TRUE(held == direct);
  // Written on, the held bytes reach standard output as they are: no second
  // carriage return before their line feeds.
  ConsoleWrite("before\n");
  ConsoleWriteHeld(held);
  ConsoleWriteHeld("");
  ConsoleWrite("after\n");
  EXPECT_TRUE(out.Text() == "before\r\n" + direct + "after\r\n");
}

TEST(ConsoleHoldTest, HoldsNestAndStayOnTheirThread) {
  CapturedConsole out;
  std::string outer;
  std::string inner;
  std::string other;
  {
    ConsoleHold holdOuter(outer);
    ConsoleWrite("1\n");
    {
      ConsoleHold holdInner(inner);
      ConsoleWrite("2\n");
      // A hold on another thread takes that thread's text only.
      std::thread([&other] {
        ConsoleHold hold(other);
        ConsoleWrite("3\n");
      }).join();
      ConsoleWrite("4\n");
      ConsoleFlush();
      EXPECT_EQ(inner, "2\r\n4\r\n");
    }
    ConsoleWrite("5\n");
  }
  ConsoleWrite("6\n");
  EXPECT_EQ(outer, "1\r\n5\r\n");
  EXPECT_EQ(inner, "2\r\n4\r\n");
  EXPECT_EQ(other, "3\r\n");
  EXPECT_EQ(out.Text(), "6\r\n");
}

}  // namespace
