// DigestTable, CompareTables, CompareEntryLists and DescribeChanges: strings
// matched by exact key, repeated keys occurrence by occurrence.
#include "table/table_diff.h"

#include <gtest/gtest.h>

#include "table/key_order.h"

#include <utility>

namespace {

// Two table-driven tests feed pairs of small entry lists to the comparison functions and check the
// counts that come back. The first sends each pair through the digests and then through the
// entries themselves, with either side in list order or in key order, and expects the same
// description from every route. The second compares place by place with SameKeysInPlace and, where
// the keys agree, holds its count against that of CompareEntryLists. List builds the lists from
// braces, so a row can show its input in full.
EntryList List(std::initializer_list<std::pair<std::string_view, std::u16string_view>> entries) {
  return EntryList(entries);
}

TEST(TableDiffTest, CountsChangedAddedAndRemovedStrings) {
  struct Case {
    const char* what;
    EntryList before;
    EntryList after;
    // The counts as DescribeChanges words them, so that one string comparison checks all three and
    // a failure prints them together.
    std::string described;
  };
  // Worked by hand, the row of keys alike but for their case goes so: the first "menu" keeps 1,
  // the second goes from 4 to 5 (changed), "MENU" keeps 3, "Menu" has no partner (removed) and
  // "mEnu" is new (added).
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
      // Keys that key order holds equal, in runs of several.
      {"keys alike but for their case",
       List({{"menu", u"1"}, {"Menu", u"2"}, {"MENU", u"3"}, {"menu", u"4"}}),
       List({{"MENU", u"3"}, {"menu", u"1"}, {"menu", u"5"}, {"mEnu", u"6"}}),
       "(1 changed, 1 added, 1 removed)"},
      {"a run against a single key", List({{"a", u"1"}, {"A", u"2"}, {"b", u"3"}}),
       List({{"A", u"2"}, {"B", u"3"}}), "(0 changed, 1 added, 2 removed)"},
      {"runs at both ends", List({{"a", u"1"}, {"a", u"2"}, {"m", u"m"}, {"z", u"1"}, {"Z", u"2"}}),
       List({{"A", u"1"}, {"a", u"2"}, {"m", u"n"}, {"z", u"1"}}),
       "(2 changed, 1 added, 2 removed)"},
      {"a value that begins another", List({{"A", u"ab"}}), List({{"A", u"a"}}),
       "(1 changed, 0 added, 0 removed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeChanges(CompareTables(DigestTable(c.before), DigestTable(c.after))),
              c.described);
    // The entries themselves give the same count, in the lists' order and in key order.
    EXPECT_EQ(DescribeChanges(CompareEntryLists(c.before, c.after)), c.described);
    // SortEntries works in place and the cases are const, so copies are sorted and the originals
    // stay in list order for the mixed calls below.
    EntryList before = c.before;
    EntryList after = c.after;
    SortEntries(before);
    SortEntries(after);
    // This holds only because the sort keeps equal keys in their order. If the two "menu" entries
    // with 1 and 4 traded places, they would meet 1 and 5 as 4 and 1, and two changes would be
    // counted instead of one.
    EXPECT_EQ(DescribeChanges(CompareEntryLists(before, after)), c.described);
    // Only one side is in key order here, so the comparison may not count on both lists being
    // sorted alike.
    EXPECT_EQ(DescribeChanges(CompareEntryLists(c.before, after)), c.described);
    EXPECT_EQ(DescribeChanges(CompareEntryLists(before, c.after)), c.described);
  }
}

// Entries in file order, place by place: the same keys in the same places
// give the count of changed values; any other difference gives false.
TEST(TableDiffTest, SameKeysInPlaceCountsChangedValues) {
  struct Case {
    const char* what;
    EntryList before;
    EntryList after;
    bool sameKeys;
    // Compared only where sameKeys is true; the 0 in the other rows is a filler.
    size_t changed;
  };
  // The swapped row sets this comparison apart from the full one: both lists hold the same
  // strings, which the full comparison counts as no change, but the keys differ at the first
  // place, so the answer is false.
  const Case cases[] = {
      {"both empty", {}, {}, true, 0},
      {"the same", List({{"B", u"b"}, {"A", u"a"}}), List({{"B", u"b"}, {"A", u"a"}}), true, 0},
      {"values changed", List({{"B", u"b"}, {"A", u"a"}, {"C", u"c"}}),
       List({{"B", u"x"}, {"A", u"a"}, {"C", u"cc"}}), true, 2},
      {"a repeated key", List({{"A", u"1"}, {"A", u"2"}}), List({{"A", u"1"}, {"A", u"3"}}), true,
       1},
      {"a string added", List({{"A", u"a"}}), List({{"A", u"a"}, {"B", u"b"}}), false, 0},
      {"a string removed", List({{"A", u"a"}, {"B", u"b"}}), List({{"A", u"a"}}), false, 0},
      {"two strings swapped", List({{"A", u"a"}, {"B", u"b"}}), List({{"B", u"b"}, {"A", u"a"}}),
       false, 0},
      {"a key in other letters", List({{"A", u"a"}}), List({{"a", u"a"}}), false, 0},
      {"a key with a line end", List({{"A", u"a"}}), List({{"A\r", u"a"}}), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects 99, so a call that returns true without setting the count fails the test.
    size_t changed = 99;
    // Entries hold offsets into their own list's block, so each entry vector has to be passed with
    // the block it came from.
    EXPECT_EQ(SameKeysInPlace(c.before.block, c.before.entries, c.after.block, c.after.entries,
                              changed),
              c.sameKeys);
    if (c.sameKeys) {
      EXPECT_EQ(changed, c.changed);
      // The same count as the full comparison, which adds and removes nothing.
      const TableChanges full = CompareEntryLists(c.before, c.after);
      // With the same keys in the same places, the nth occurrence of a repeated key stands at the
      // same index in both lists, so matching by place and matching by occurrence pair up the same
      // entries.
      EXPECT_EQ(full.changed, c.changed);
      EXPECT_EQ(full.added + full.removed, 0u);
    }
  }
}

}  // namespace
