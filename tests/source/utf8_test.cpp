// UTF-16 and identifier bytes to UTF-8 and back.
#include "source/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Utf8Test, UnitsAndUtf8BothWays) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  // U+0800 is the lowest code point with three bytes and U+10FFFF the highest of all; a surrogate
  // pair becomes one sequence of four bytes.
  const std::vector<Case> cases = {
      {u"", ""},
      {u"ASCII \t\r\n", "ASCII \t\r\n"},
      {u"\u00E9\u00FF", "\xC3\xA9\xC3\xBF"},
      {u"\u0800\u4E2D\uFFFD", "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBD"},
      {u"\U0001F3AE\U0010FFFF", "\xF0\x9F\x8E\xAE\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8OfUnits(c.units), c.utf8);
    std::u16string back;
    EXPECT_TRUE(UnitsOfUtf8(c.utf8, back));
    EXPECT_EQ(back, c.units);
  }
  // An unpaired surrogate has no UTF-8: it is shown as U+FFFD.
  EXPECT_EQ(Utf8OfUnits(u"a\xD83C" u"b"), "a\xEF\xBF\xBD" "b");
  // Refused are a lone continuation byte, broken sequences, two overlong forms of the slash, the
  // surrogate U+D800, a value past U+10FFFF and a byte that starts no sequence.
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xFF", "ok\xC3("}) {
    std::u16string units;
    EXPECT_FALSE(UnitsOfUtf8(bad, units)) << bad;
  }
}

TEST(Utf8Test, IdentifierBytes) {
  const std::string bytes("CAF\xC9\t\x7F\xFF", 7);
  // Each byte stands for the code point of the same number, so C9 becomes U+00C9, written C3 89.
  EXPECT_EQ(Utf8OfBytes(bytes), "CAF\xC3\x89\t\x7F\xC3\xBF");
  std::string back;
  EXPECT_TRUE(BytesOfUtf8(Utf8OfBytes(bytes), back));
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(BytesOfUtf8("\xC4\x80", back));  // U+0100 is no byte
  EXPECT_FALSE(BytesOfUtf8("\xC3", back));
}

}  // namespace
