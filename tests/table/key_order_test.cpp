// Key order: A..Z counted as a..z, bytes unsigned, the shorter key first.
#include "table/key_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "entry_printing.h"
#include "base/key_fold.h"

namespace {

// Each pair: the first key comes strictly before the second.
const std::pair<std::string, std::string> kOrderedPairs[] = {
    {"", "A"},                  // the empty key comes first
    {"MENU", "MENU_A"},         // a key comes before every longer key that begins with it
    {"MENU\r", "MENU_A\r"},     // 0D is below every printable byte
    {"MENU\tX\r", "MENU\r"},    // a tab is below 0D
    {"Menu2", "MENU_A"},        // digits before the underscore
    {"MENU_A", "menu_b"},       // the underscore before the letters
    {"[", "a"},                 // 5B..60 come before all letters
    {"`", "A"},
    {"@", "a"},
    {"Z", "{"},                 // the letters before 7B..7F
    {"z", "\x80"},              // bytes from 80 on are unsigned and last
    {"\xC9", "\xE9"},           // no case mapping outside A..Z
    {"\xDA", "\xFA"},
    {"E\xFF", "e\xFF" "a"},
};

TEST(KeyOrderTest, PairsInOrder) {
  for (const auto& pair : kOrderedPairs) {
    const EntryList list = {{pair.first, u""}, {pair.second, u""}};
    const Entry& a = list.entries[0];
    const Entry& b = list.entries[1];
    EXPECT_TRUE(EntryLess{list}(a, b)) << pair.first << " < " << pair.second;
    EXPECT_FALSE(EntryLess{list}(b, a)) << pair.second << " < " << pair.first;
    EXPECT_LT(CompareKeys(pair.first, pair.second), 0);
    EXPECT_GT(CompareKeys(pair.second, pair.first), 0);
  }
}

// The same pairs through the sort, which folds eight bytes at a time: behind
// no stem, behind one that moves them into the second word of a record, and
// behind one that moves them past the record's words.
TEST(SortEntriesTest, PutsEveryOrderedPairInOrder) {
  for (const std::string stem : {"", "12345678", "STEM_OF_THE_LENGTH_OF_THREE_WORDS"}) {
    for (const auto& pair : kOrderedPairs) {
      SCOPED_TRACE(testing::Message() << "'" << stem + pair.first << "' < '" << stem + pair.second
                                      << "'");
      EntryList list = {{stem + pair.second, u"2"}, {stem + pair.first, u"1"}};
      SortEntries(list);
      EXPECT_EQ(list, (EntryList{{stem + pair.first, u"1"}, {stem + pair.second, u"2"}}));
      SortEntries(list);
      EXPECT_EQ(list, (EntryList{{stem + pair.first, u"1"}, {stem + pair.second, u"2"}}));
    }
  }
}

TEST(KeyOrderTest, KeysThatDifferOnlyInTheCaseOfAToZAreEqual) {
  const std::pair<std::string, std::string> equal[] = {
      {"MENU", "menu"}, {"abc_XYZ\r", "ABC_xyz\r"}, {"", ""}, {"\xC9", "\xC9"}};
  for (const auto& pair : equal) {
    const EntryList list = {{pair.first, u"1"}, {pair.second, u"2"}};
    EXPECT_FALSE(EntryLess{list}(list.entries[0], list.entries[1]));
    EXPECT_FALSE(EntryLess{list}(list.entries[1], list.entries[0]));
    EXPECT_EQ(CompareKeys(pair.first, pair.second), 0);
  }
}

TEST(SortEntriesTest, PutsTheListIntoKeyOrder) {
  EntryList aEntries = {
      {"MENU_A", u"1"}, {"Menu2", u"2"}, {"MENUA", u"3"}, {"menu_b", u"4"}, {"MENU", u"5"}};
  SortEntries(aEntries);
  EXPECT_EQ(aEntries, (EntryList{{"MENU", u"5"},
                                 {"Menu2", u"2"},
                                 {"MENU_A", u"1"},
                                 {"menu_b", u"4"},
                                 {"MENUA", u"3"}}));

  EntryList empty;
  SortEntries(empty);
  EXPECT_TRUE(empty.empty());

  // The same identifier twice and identifiers equal but for case keep
  // their order in the list.
  EntryList equal = {{"b", u"1"}, {"MENU", u"2"}, {"a", u"3"}, {"menu", u"4"}, {"MENU", u"5"},
                     {"Menu", u"6"}};
  SortEntries(equal);
  EXPECT_EQ(equal, (EntryList{{"a", u"3"},
                              {"b", u"1"},
                              {"MENU", u"2"},
                              {"menu", u"4"},
                              {"MENU", u"5"},
                              {"Menu", u"6"}}));
}

TEST(SortEntriesTest, KeepsEveryEntryAndMatchesAReferenceOrder) {
  std::mt19937 random(20261220);
  const char alphabet[] = {'a', 'A', 'b', 'B', '_', '0', '\r', '\t', '[', '\x80', '\xE9', '\xC9'};
  EntryList aEntries;
  for (int i = 0; i < 3000; ++i) {
    std::string key(random() % 6, ' ');
    for (char& c : key)
      c = alphabet[random() % sizeof alphabet];
    AddEntry(aEntries, key, std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
  }
  EntryList sorted = aEntries;
  SortEntries(sorted);

  // Same entries, keys and values kept together.
  auto pairsOf = [](const EntryList& list) {
    std::vector<std::pair<std::string, std::u16string>> pairs;
    for (size_t i = 0; i < list.size(); ++i)
      pairs.emplace_back(list.Key(i), list.Value(i));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  };
  EXPECT_EQ(pairsOf(aEntries), pairsOf(sorted));

  // Order: folded keys compared as unsigned bytes.
  for (size_t i = 1; i < sorted.size(); ++i) {
    std::string earlier = FoldKey(sorted.Key(i - 1));
    std::string later = FoldKey(sorted.Key(i));
    EXPECT_FALSE(std::lexicographical_compare(
        later.begin(), later.end(), earlier.begin(), earlier.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); }))
        << i;
  }
}

TEST(SortEntriesTest, IsStableAlsoForLongAndEqualKeys) {
  // Keys up to 48 bytes with long shared beginnings, many equal or equal but
  // for case: the order is the one std::stable_sort gives with EntryLess, so
  // equal keys keep their order in the list.
  std::mt19937 random(1220);
  const std::string stems[] = {"", "MENU_", "ACHIEVEMENT_CONFIRM_0000", "achievement_confirm_0000",
                               "ACHIEVEMENT_CONFIRM_0000_LONGER_THAN_THREE_WORDS"};
  const char tails[] = {'0', '1', 'A', 'a', '_', '\r', '\t', '\x80', '\xC9', '\xE9', 'Z', '['};
  EntryList aEntries;
  for (int i = 0; i < 5000; ++i) {
    std::string key = stems[random() % 5];
    key.resize(random() % (key.size() + 1));
    for (size_t n = random() % 4; n > 0; --n)
      key += tails[random() % sizeof tails];
    AddEntry(aEntries, key, std::u16string(1, static_cast<char16_t>(i + 1)));
  }
  EntryList expected = aEntries;
  std::stable_sort(expected.entries.begin(), expected.entries.end(), EntryLess{expected});
  EXPECT_EQ(KeyOrder(aEntries).size(), aEntries.size());
  SortEntries(aEntries);
  EXPECT_EQ(aEntries, expected);
}

// The keys of IsStableAlsoForLongAndEqualKeys, `count` of them: long shared
// beginnings, many equal or equal but for case.
EntryList TrickyKeys(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  const std::string stems[] = {"", "MENU_", "ACHIEVEMENT_CONFIRM_0000", "achievement_confirm_0000",
                               "ACHIEVEMENT_CONFIRM_0000_LONGER_THAN_THREE_WORDS"};
  const char tails[] = {'0', '1', 'A', 'a', '_', '\r', '\t', '\x80', '\xC9', '\xE9', 'Z', '['};
  EntryList aEntries;
  for (size_t i = 0; i < count; ++i) {
    std::string key = stems[random() % 5];
    key.resize(random() % (key.size() + 1));
    for (size_t n = random() % 4; n > 0; --n)
      key += tails[random() % sizeof tails];
    AddEntry(aEntries, key, std::u16string(1, static_cast<char16_t>(i + 1)));
  }
  return aEntries;
}

std::vector<uint32_t> StableOrder(const EntryList& aEntries) {
  std::vector<uint32_t> order(aEntries.size());
  for (uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&aEntries](uint32_t a, uint32_t b) {
    return EntryLess{aEntries}(aEntries.entries[a], aEntries.entries[b]);
  });
  return order;
}

TEST(KeyOrderTest, BucketsGiveTheOneStableOrder) {
  // However many buckets and ranges share the sort, also more than there
  // are distinct keys (the same key a thousand times), the order is the
  // stable one.
  EntryList same;
  for (int i = 0; i < 1000; ++i)
    AddEntry(same, i % 2 ? "LINE" : "line", u"");
  const EntryList lists[] = {TrickyKeys(5000, 1220), TrickyKeys(300, 7), same,
                             EntryList{{"B", u""}, {"a", u""}, {"A", u""}}};
  for (const EntryList& list : lists) {
    const std::vector<uint32_t> expected = StableOrder(list);
    for (size_t buckets : {2, 3, 7, 64, 256})
      for (size_t ranges : {1, 2, 5, 16})
        EXPECT_EQ(KeyOrderInBuckets(list, buckets, ranges), expected)
            << list.size() << " entries, " << buckets << " buckets, " << ranges << " ranges";
  }
}

TEST(SortEntriesTest, ALargeListSortsAsASmallOneWould) {
  // Large enough that the sort uses every core.
  EntryList aEntries = TrickyKeys(100000, 2026);
  EntryList expected = aEntries;
  std::stable_sort(expected.entries.begin(), expected.entries.end(), EntryLess{expected});
  SortEntries(aEntries);
  EXPECT_TRUE(aEntries == expected);
}

}  // namespace
