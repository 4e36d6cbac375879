// EscapeString: the value line it makes is parsed back to the same text.
#include "source/escape.h"

#include <gtest/gtest.h>

#include <cstring>

#include "source/parse.h"

namespace {

// The texts hold what could break a value line: backslashes, line ends, a leading $ and STR_.
TEST(EscapeStringTest, TheParseGivesTheTextBack) {
  const std::vector<std::u16string> texts = {
      u"", u"plain", u"a\\b", u"\\n is not a line feed", u"two\nlines", u"cr\rinside\r",
      u"\\\\\n\r\\", u"$ at the start", u"STR_ inside", u"\u00E9\u4E2D\U0001F3AE",
  };
  for (const std::u16string& text : texts) {
    const std::u16string line = EscapeString(text);
    // A raw line end would cut the value short and turn the rest into another line.
    EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
    const std::u16string source = u"STR_X\n" + line + u"\n$\n";
    // The parse needs a zero unit after the text, hence one more.
    TextBlock block(source.size() + 1);
    std::memcpy(block.data(), source.data(), source.size() * 2);
    block[source.size()] = 0;
    ParsedSource parsed;
    ParseSource(std::move(block), parsed);
    ASSERT_EQ(parsed.entries.size(), 1u);
    EXPECT_EQ(std::u16string(parsed.entries.Value(0)), text);
    EXPECT_TRUE(parsed.findings.empty());
  }
  // Fixes the exact spelling, which the round trip alone does not.
  EXPECT_EQ(EscapeString(u"a\\b\nc\rd"), u"a\\\\b\\nc\\rd");
}

}  // namespace
