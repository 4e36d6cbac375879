// DigestTable, CompareTables and DescribeChanges: strings matched by exact key, repeated
// keys occurrence by occurrence.
#include "table/table_diff.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

EntryList List(std::initializer_list<std::pair<std::string_view, std::u16string_view>> entries) {
  return EntryList(entries);
}

TEST(TableDiffTest, CountsChangedAddedAndRemovedStrings) {
  struct Case {
    const char* what;
    EntryList before;
    EntryList after;
    std::string described;
  };
  const Case cases[] = {
      {"both empty", {}, {}, "(0 changed, 0 added, 0 removed)"},
      {"a first table", {}, List({{"A", u"a"}, {"B", u"b"}}), "(0 changed, 2 added, 0 removed)"},
      {"all gone", List({{"A", u"a"}}), {}, "(0 changed, 0 added, 1 removed)"},
      {"the same", List({{"A", u"a"}, {"B", u"b"}}), List({{"A", u"a"}, {"B", u"b"}}),
       "(0 changed, 0 added, 0 removed)"},
      {"one value changed", List({{"A", u"a"}, {"B", u"b"}}), List({{"A", u"a"}, {"B", u"B"}}),
       "(1 changed, 0 added, 0 removed)"},
      {"a change in a unit above U+00FF", List({{"A", u"\u0411"}}), List({{"A", u"\u0412"}}),
       "(1 changed, 0 added, 0 removed)"},
      {"one of each, in another order",
       List({{"KEEP", u"k"}, {"OLD", u"o"}, {"EDIT", u"1"}}),
       List({{"NEW", u"n"}, {"EDIT", u"2"}, {"KEEP", u"k"}}), "(1 changed, 1 added, 1 removed)"},
      // Keys that differ in letter case or by a line end are different strings.
      {"case and line ends count", List({{"Menu", u"m"}, {"QUIT\r", u"q"}}),
       List({{"MENU", u"m"}, {"QUIT", u"q"}}), "(0 changed, 2 added, 2 removed)"},
      {"a repeated key, matched in order", List({{"A", u"1"}, {"A", u"2"}}),
       List({{"A", u"1"}, {"A", u"3"}, {"A", u"4"}}), "(1 changed, 1 added, 0 removed)"},
      {"a prefix is another key", List({{"AB", u"x"}}), List({{"A", u"x"}, {"ABC", u"x"}}),
       "(0 changed, 2 added, 1 removed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeChanges(CompareTables(DigestTable(c.before), DigestTable(c.after))),
              c.described);
  }
}

}  // namespace
