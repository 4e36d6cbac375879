// UTF-16 and identifier bytes to UTF-8 and back, what XML cannot hold, and
// the language tags.
#include "interchange/text_convert.h"

#include <gtest/gtest.h>

#include "interchange/languages.h"

namespace {

TEST(TextConvertTest, UnitsAndUtf8BothWays) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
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
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xFF", "ok\xC3("}) {
    std::u16string units;
    EXPECT_FALSE(UnitsOfUtf8(bad, units)) << bad;
  }
}

TEST(TextConvertTest, IdentifierBytes) {
  const std::string bytes("CAF\xC9\t\x7F\xFF", 7);
  EXPECT_EQ(Utf8OfBytes(bytes), "CAF\xC3\x89\t\x7F\xC3\xBF");
  std::string back;
  EXPECT_TRUE(BytesOfUtf8(Utf8OfBytes(bytes), back));
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(BytesOfUtf8("\xC4\x80", back));  // U+0100 is no byte
  EXPECT_FALSE(BytesOfUtf8("\xC3", back));
}

TEST(TextConvertTest, WhatXmlCannotHold) {
  const size_t none = std::u16string::npos;
  EXPECT_EQ(FindNonXmlUnit(u"tab\t lf\n cr\r \u00E9 \U0001F3AE"), none);
  EXPECT_EQ(FindNonXmlUnit(u"ab\x01"), 2u);
  EXPECT_EQ(FindNonXmlUnit(u"a\uFFFE"), 1u);
  EXPECT_EQ(FindNonXmlUnit(u"a\xDC00"), 1u);
  EXPECT_EQ(FindUnpairedSurrogate(u"\U0001F3AE\x01"), none);
  EXPECT_EQ(FindUnpairedSurrogate(u"\U0001F3AE\xD83C"), 2u);
  EXPECT_EQ(FindNonXmlByte(std::string("A\tB\r", 4)), none);
  EXPECT_EQ(FindNonXmlByte("A\x1F"), 1u);
  EXPECT_EQ(XmlSafeUtf8OfUnits(u"a\x02z"), "a\xEF\xBF\xBDz");
}

TEST(LanguagesTest, ExtensionsAndTags) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"eng", "en"}, {"fre", "fr"}, {"ger", "de"}, {"ita", "it"}, {"spa", "es"}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(LanguageTagOf(pair.first), pair.second);
    EXPECT_EQ(ExtensionOfTag(pair.second), pair.first);
  }
  EXPECT_EQ(LanguageTagOf("FRE"), "fr");
  EXPECT_EQ(LanguageTagOf("pol"), "");
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"fr-FR", "fre"}, {"fr_CA", "fre"}, {"FR", "fre"}, {"fr.UTF-8", "fre"}, {"fr@euro", "fre"},
      {"en_US", "eng"}, {"de-", "ger"},   {"", ""},       {"pt", ""},          {"frr", ""},
      {"f", ""}};
  for (const auto& tag : tags)
    EXPECT_EQ(ExtensionOfTag(tag.first), tag.second) << tag.first;
}

}  // namespace
