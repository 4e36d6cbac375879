// The printf-style placeholders of values, and when two lists match.
#include "check/placeholders.h"

#include <gtest/gtest.h>

namespace {

struct PlaceholderCase {
  std::u16string value;
  std::string shown;
};

TEST(FindPlaceholdersTest, ReadsTheConversionGrammar) {
  const PlaceholderCase cases[] = {
      {u"no placeholders", "none"},
      {u"%s and %d", "%s %d"},
      {u"%5.2f%% done", "%5.2f"},  // %% takes no argument: it is text
      {u"%-08.3lf|%+i|%#x|%'d", "%-08.3lf %+i %#x %'d"},
      {u"%*d %.*s %lld %I64u %zu %hhx", "%*d %.*s %lld %I64u %zu %hhx"},
      {u"100% sure", "none"},  // a percent sign before a space is text
      {u"50%", "none"},
      {u"%y %5 %.", "none"},
      {u"%%%s", "%s"},
      {u"%%s", "none"},
      {u"\u20AC%\u20ACs%c", "%c"},
  };
  for (const PlaceholderCase& c : cases)
    EXPECT_EQ(ShowPlaceholders(FindPlaceholders(c.value)), c.shown) << c.shown;
}

struct SameCase {
  std::u16string a;
  std::u16string b;
  bool same;
};

TEST(SamePlaceholdersTest, ComparesNumberKindAndOrder) {
  const SameCase cases[] = {
      {u"%s", u"%s", true},     {u"%5.2f", u"%.1f", true},  // width and precision take no argument
      {u"%d", u"%i", true},                                 // the same conversion
      {u"%-3s", u"%s", true},   {u"%s %d", u"%d %s", false},  // order
      {u"%s", u"%s %s", false},                               // number
      {u"%d", u"%ld", false},                                 // kind: the length modifier
      {u"%d", u"%u", false},    {u"%*d", u"%d", false},       // a star takes an argument
      {u"%%", u"", true},       {u"", u"", true},  // %% takes no argument
      {u"%d%%", u"%d %%", true},
  };
  for (const SameCase& c : cases)
    EXPECT_EQ(SamePlaceholders(FindPlaceholders(c.a), FindPlaceholders(c.b)), c.same)
        << ShowPlaceholders(FindPlaceholders(c.a)) << " / "
        << ShowPlaceholders(FindPlaceholders(c.b));
}

}  // namespace
