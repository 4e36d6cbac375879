// Entry lists built from strings: each string in the block with its
// terminator, views that survive copies, and strings taken from the list itself.
#include "table/entry.h"

#include <gtest/gtest.h>

#include <string>

#include "entry_printing.h"

namespace {

TEST(AddEntryTest, EachStringStandsInTheBlockWithItsTerminator) {
  const std::pair<std::string, std::u16string> strings[] = {
      {"", u""}, {"A", u"B"}, {"AB", u""}, {"ABC", u"\u20AC\xD83D"}, {"\x80\xFF", u"x\r"}};
  EntryList list;
  for (const auto& s : strings)
    ASSERT_TRUE(AddEntry(list, s.first, s.second));
  ASSERT_EQ(list.size(), 5u);
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& entry = list.entries[i];
    EXPECT_EQ(list.Key(i), strings[i].first);
    EXPECT_EQ(list.Value(i), strings[i].second);
    EXPECT_EQ(entry.valueOffset % 2, 0u);
    EXPECT_EQ(list.Key(i).data()[entry.keyLength], '\0');
    EXPECT_EQ(list.Value(i).data()[entry.valueLength], u'\0');
  }
}

TEST(AddEntryTest, CopiesStayValidAndTheListsOwnStringsCanBeAddedAgain) {
  EntryList list = {{"KEY", u"value"}};
  // Each round adds every entry again from the list's own block, which grows
  // and moves under the views it is given.
  for (int round = 0; round < 10; ++round) {
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
      ASSERT_TRUE(AddEntry(list, list.Key(i), list.Value(i)));
  }
  ASSERT_EQ(list.size(), 1024u);
  const EntryList copy = list;
  list = EntryList();
  for (size_t i = 0; i < copy.size(); ++i) {
    ASSERT_EQ(copy.Key(i), "KEY");
    ASSERT_EQ(copy.Value(i), u"value");
  }
  EXPECT_FALSE(SameEntries(copy, list));
  EXPECT_TRUE(SameEntries(copy, EntryList(copy)));
}

}  // namespace
