// Texts in declared character sets made UTF-8: the sets done here, the
// system's, and where a text stops being one of its set.
#include "interchange/charset.h"

#include <gtest/gtest.h>

namespace {

TEST(CharsetTest, ConvertsOrTellsWhereItCannot) {
  struct Case {
    const char* charset;
    std::string text;
    bool converted;
    std::string utf8;  // or the offset of the first byte that is no text in the set
    size_t bad;
  };
  const size_t none = std::string::npos;
  const std::vector<Case> cases = {
      {"UTF-8", "caf\xC3\xA9", true, "caf\xC3\xA9", none},
      {"utf8", "caf\xE9", false, "", 3},
      {"UTF-8", "a\xED\xA0\x80", false, "", 1},  // an encoded surrogate
      {"US-ASCII", "plain", true, "plain", none},
      {"ascii", "caf\xE9", false, "", 3},
      {"ISO-8859-1", "caf\xE9 \xAB\xBB", true, "caf\xC3\xA9 \xC2\xAB\xC2\xBB", none},
      {"latin1", "\xFF", true, "\xC3\xBF", none},
      {"ISO-8859-15", "\xA4", true, "\xE2\x82\xAC", none},  // the euro sign, by the system
      {"CP1252", "\x80 \x93q\x94", true, "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", none},
      {"EUC-JP", "\xA4\xA2x\xA4", false, "", 3},  // the last character cut off
      {"KLINGON-1", "x", false, "", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    std::string utf8;
    size_t bad = 0;
    EXPECT_EQ(ConvertToUtf8(c.charset, c.text, utf8, bad), c.converted);
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(bad, c.bad);
  }
  EXPECT_EQ(CharsetOfName("Iso_8859-1"), Charset::kLatin1);
  EXPECT_EQ(CharsetOfName("UTF-16"), Charset::kOther);
}

}  // namespace
