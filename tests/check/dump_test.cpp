// The dump of a table as source text: parsed, sorted and written again it
// gives the same table bytes, for tricky entries and for random tables.
#include "check/dump.h"

#include <gtest/gtest.h>

#include <random>

#include "console_capture.h"
#include "entry_printing.h"
#include "base/byte_order.h"
#include "source/parse.h"
#include "table/key_order.h"
#include "table_bytes.h"

using namespace std::string_literals;

namespace {

// What buildstrings makes of the dump: its entries, sorted, as table bytes.
std::string RebuiltTable(const std::string& source) {
  TextBlock text((source.size() - 2) / 2 + 1, u'\0');
  for (size_t i = 0; i + 1 < text.size(); ++i)
    text[i] = GetUint16(reinterpret_cast<const unsigned char*>(source.data()) + 2 + 2 * i);
  ParsedSource parsed;
  ParseSource(std::move(text), parsed);
  // No warnings: every escape is known, the end line is there.
  EXPECT_TRUE(parsed.findings.empty());
  EXPECT_TRUE(parsed.endLineFound);
  EXPECT_EQ(parsed.restOffset, parsed.textUnits);
  SortEntries(parsed.entries);
  return TableBytes(parsed.entries);
}

void ExpectRoundTrip(EntryList entries) {
  SortEntries(entries);
  std::string source, problem, warning;
  ASSERT_TRUE(DumpSource(entries, source, problem, warning)) << problem;
  EXPECT_EQ(warning, "");
  EXPECT_EQ(RebuiltTable(source), TableBytes(entries));
}

TEST(DumpSourceTest, TrickyEntriesComeBack) {
  ExpectRoundTrip({});
  ExpectRoundTrip({{"", u""},
                   {"\r", u"\r"},
                   {"A\r", u"ends in CR\r"},
                   {"A", u"no CR"},
                   {"a\rb", u"\r\r"},
                   {"STR_X", u"STR_Y"},
                   {"$", u"$ not an end"},
                   {"\\", u"\\"},
                   {"K\\n", u"\\n\n\\r\r\\"},
                   {"\x80\xE9\xFF", u"\u20AC\xD800\xDFFF"},
                   {"%s%n", u"%d%%"},
                   {" spaced ", u" "},
                   {"tab\there", u"\\\r"}});
}

TEST(DumpSourceTest, EqualKeysKeepTheirOrderThroughTheSort) {
  // More than a handful of keys equal in key order, in an order that sorting
  // alone would not give them: the dump keeps them where the table has them.
  EntryList entries;
  for (int i = 0; i < 60; ++i)
    AddEntry(entries,
             i % 3 == 0   ? "KEY"
             : i % 3 == 1 ? "key"
                          : "Key",
             std::u16string(1, static_cast<char16_t>(u'z' - i)));
  for (int i = 0; i < 40; ++i)
    AddEntry(entries, "k" + std::to_string(i % 4), u"v"s + static_cast<char16_t>(u'z' - i));
  ExpectRoundTrip(entries);
}

TEST(DumpSourceTest, RandomTablesComeBack) {
  std::mt19937 random(12345);
  const char keyBytes[] = "aAbB_\r\t \\$%\x80\xE9\xFF";
  const char16_t valueUnits[] = u"aA\\\r\n$%\u20AC\xD800 STR_";
  for (int round = 0; round < 200; ++round) {
    EntryList entries;
    for (size_t count = random() % 40; count > 0; --count) {
      std::string key;
      std::u16string value;
      for (size_t n = random() % 6; n > 0; --n)
        key += keyBytes[random() % (sizeof keyBytes - 1)];
      for (size_t n = random() % 8; n > 0; --n)
        value += valueUnits[random() % (sizeof valueUnits / 2 - 1)];
      AddEntry(entries, key, value);
    }
    ExpectRoundTrip(entries);
  }
}

TEST(DumpSourceTest, WhatNoSourceCanGive) {
  std::string source, problem, warning;
  EXPECT_FALSE(DumpSource({{"A", u"a"}, {"B\nC", u"b"}}, source, problem, warning));
  EXPECT_EQ(problem,
            "entry 2 ('B\\nC') holds a line feed in its identifier, which no source line can");

  // A table out of key order: dumped in its own order, with a warning.
  EXPECT_TRUE(DumpSource({{"B", u"b"}, {"A", u"a"}}, source, problem, warning));
  EXPECT_EQ(warning, "the table is not in key order; buildstrings writes these entries sorted");
  EXPECT_EQ(
      source,
      "\xFF\xFE"s + std::string("S\0T\0R\0_\0B\0\n\0b\0\n\0S\0T\0R\0_\0A\0\n\0a\0\n\0$\0\n\0", 36));
}

}  // namespace
