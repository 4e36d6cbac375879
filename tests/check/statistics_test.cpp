// The words of reference texts, as the statistics count them.
#include <gtest/gtest.h>

#include "check/quality.h"

namespace {

// A word is a run between white space that still holds a letter or digit once placeholders and
// markup are gone. "%s hits %s for %d." leaves "hits", "for" and a lone full stop, so 2; "3,5 km.
// Go." gives 3.
TEST(CountTextWordsTest, CountsWordsAsATranslatorDoes) {
  const struct {
    std::u16string text;
    size_t words;
  } cases[] = {
      {u"", 0},
      {u"Quit to desktop", 3},
      {u"  Quit\nto\tdesktop  ", 3},
      {u"Don't save", 2},
      {u"Don\u2019t save a well-known file", 5},
      {u"- a list -", 2},
      {u"Score: %d of %d", 2},
      {u"%s hits %s for %d.", 2},
      {u"%d m", 1},
      {u"+20% speed, 50 %", 3},
      {u"<b>Bold</b> {0} and {name}", 2},
      {u"{color:red}Red{/color}", 1},
      {u"Version 1.2.3", 2},
      {u"3,5 km. Go.", 3},
      {u"Nouvelle partie\u202F?", 2},
      {u"\u00BFSalir?", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountTextWords(c.text), c.words) << std::string(c.text.begin(), c.text.end());
}

}  // namespace
