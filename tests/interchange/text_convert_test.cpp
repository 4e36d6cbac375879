// What XML cannot hold, and the language tags.
#include "interchange/text_convert.h"

#include <gtest/gtest.h>

#include "interchange/languages.h"

namespace {

// Checks which units and bytes count as unfit for XML, and how language tags map to file
// extensions and back. The finders return the index of the first offender or npos; an unpaired
// surrogate is reported by both unit finders, a control character by the XML one alone.
TEST(TextConvertTest, WhatXmlCannotHold) {
  const size_t none = std::u16string::npos;
  EXPECT_EQ(FindNonXmlUnit(u"tab\t lf\n cr\r \u00E9 \U0001F3AE"), none);
  EXPECT_EQ(FindNonXmlUnit(u"ab\x01"), 2u);
  EXPECT_EQ(FindNonXmlUnit(u"a\uFFFE"), 1u);
  EXPECT_EQ(FindNonXmlUnit(u"a\xDC00"), 1u);
  EXPECT_EQ(FindUnpairedSurrogate(u"\U0001F3AE\x01"), none);
  // The pair fills units 0 and 1, so the lone high surrogate is at 2.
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
  // What follows -, _, . or @ is dropped and case is ignored, but the language part must match
  // whole: frr is not fr.
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"fr-FR", "fre"}, {"fr_CA", "fre"}, {"FR", "fre"}, {"fr.UTF-8", "fre"}, {"fr@euro", "fre"},
      {"en_US", "eng"}, {"de-", "ger"},   {"", ""},       {"pt", ""},          {"frr", ""},
      {"f", ""}};
  for (const auto& tag : tags)
    EXPECT_EQ(ExtensionOfTag(tag.first), tag.second) << tag.first;
}

}  // namespace
