// The echo: key, " == '", value and "'", byte for byte through the text stream.
#include "table/echo.h"

#include <gtest/gtest.h>

#include "console_capture.h"
#include "test_util.h"

namespace {

TEST(EchoEntriesTest, WritesTheMenuStartLineByteForByte) {
  CapturedConsole out;
  EchoEntries({{"MENU_START\r", u"Start\r"}});
  EXPECT_EQ(out.Text(), Bytes({0x4D, 0x45, 0x4E, 0x55, 0x5F, 0x53, 0x54, 0x41, 0x52, 0x54, 0x0D,
                               0x20, 0x3D, 0x3D, 0x20, 0x27, 0x53, 0x74, 0x61, 0x72, 0x74, 0x0D,
                               0x27, 0x0D, 0x0D, 0x0A}));
}

TEST(EchoEntriesTest, WritesEveryEntryInListOrder) {
  CapturedConsole out;
  EchoEntries({
      {"100%_DONE", u"%s%n"},             // nothing is read as a format
      {"EMPTY", u""},
      {"TWO_LINES", u"Quit?\nReally"},    // a line feed inside a value breaks the line
      {"EURO", u"5 \u20AC \u2019x\u2019"},  // units above U+00FF do not cut the line short
      {"\xC9T\xC9", u"\u00E9t\u00E9\r"},  // Latin-1 as its own bytes
  });
  EXPECT_EQ(out.Text(),
            "100%_DONE == '%s%n'\r\r\n"
            "EMPTY == ''\r\r\n"
            "TWO_LINES == 'Quit?\r\nReally'\r\r\n"
            "EURO == '5 ? ?x?'\r\r\n"
            "\xC9T\xC9 == '\xE9t\xE9\r'\r\r\n");
}

TEST(EchoEntriesTest, AnEmptyListWritesNothing) {
  CapturedConsole out;
  EchoEntries({});
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
