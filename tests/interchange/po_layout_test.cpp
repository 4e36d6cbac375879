// Where the messages of PO files start, where their header fields stand,
// and the NUL that the library would end a string at.
#include "interchange/po_layout.h"

#include <gtest/gtest.h>

namespace {

// Lays out small PO texts held in memory and checks the byte offsets that come back. LayOutPo
// fills a PoLayout, which is then read directly or asked through HeaderFieldOffset and MessageAt;
// both answer npos when nothing fits. Expected message and field offsets are found by searching
// the same bytes, while the NUL cases count them by hand.
TEST(PoLayoutTest, MessagesStartAtTheirFirstKeyword) {
  const std::string bytes =
      "# comment msgid \"not\"\n"
      "msgid \"\"\nmsgstr \"Project-Id-Version: x\\n\"\n\"Language: fr\\n\"\n\n"
      "#, fuzzy\n  msgctxt \"A\"\n  msgid \"x\"\nmsgstr \"y\"\n\n"
      "msgid \"no context\" msgstr \"z\"\n\n"
      "#~ msgctxt \"OLD\"\n#~ msgid \"gone\"\n#~ msgstr \"parti\"\n\n"
      "msgctxt \"B\" msgid \"\" \"x\" msgid_plural \"xs\" msgstr[0] \"y\" msgstr[1] \"ys\"\n";
  PoLayout layout;
  LayOutPo(bytes, layout);
  std::vector<size_t> starts;
  for (const PoMessageStart& message : layout.messages)
    starts.push_back(message.offset);
  EXPECT_EQ(starts, (std::vector<size_t>{bytes.find("msgid \"\""), bytes.find("msgctxt \"A\""),
                                         bytes.find("msgid \"no context"), bytes.find("msgctxt \"B\"")}));
  // The first character tells a context (1) from none (0); then come the context, \x04 and the
  // msgid, so an empty context cannot pass for an absent one.
  EXPECT_EQ(layout.messages[1].key, "1A\x04x");
  EXPECT_EQ(layout.messages[2].key, std::string("0\x04no context"));
  EXPECT_EQ(layout.messages[3].key, "1B\x04x");  // "" "x" is "x"
  EXPECT_EQ(HeaderFieldOffset(layout, "Language"), bytes.find("Language:"));
  EXPECT_EQ(HeaderFieldOffset(layout, "Project-Id-Version"), bytes.find("Project-Id"));
  EXPECT_EQ(HeaderFieldOffset(layout, "Version"), std::string::npos);  // not at a line's start
  EXPECT_EQ(MessageAt(layout, bytes.find("msgstr \"y\"")), 1u);
  // Offset 0 is in the comment before the first message, so it belongs to none.
  EXPECT_EQ(MessageAt(layout, 0), std::string::npos);
  EXPECT_EQ(layout.nulOffset, std::string::npos);
}

TEST(PoLayoutTest, TheFirstNul) {
  struct Case {
    std::string bytes;
    size_t offset;
    bool escape;
  };
  // The offset is that of the backslash: in msgid "a\0" the quote is at 6, a at 7 and the escape
  // at 8. In the last case the raw NUL at 3 comes before the escape at 20, so it is the one
  // reported.
  const std::vector<Case> cases = {
      {"msgid \"a\\0\"", 8, true},
      {"msgid \"a\\000\"", 8, true},
      {"msgid \"a\\x0\"", 8, true},
      {"msgid \"a\\x00b\"", std::string::npos, false},  // \x00b is U+000B
      {"msgid \"a\\01\"", std::string::npos, false},
      {"msgid \"a\\\\0\"", std::string::npos, false},  // an escaped backslash, then 0
      {std::string("msgid \"a\0\"", 10), 8, false},
      {std::string("# a\0 comment\nmsgid \"\\0\"", 24), 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    PoLayout layout;
    LayOutPo(c.bytes, layout);
    EXPECT_EQ(layout.nulOffset, c.offset);
    EXPECT_EQ(layout.nulIsEscape, c.escape);
  }
}

}  // namespace
