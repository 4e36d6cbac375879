// The line reader, the escapes and the parse over identifier and value lines
// with its findings.
#include "source/parse.h"

#include <gtest/gtest.h>

#include "console_capture.h"
#include "entry_printing.h"

using namespace std::string_literals;

namespace {

const std::string kMissingEndLine = "Missing end line - stopping at end of file\r\r\n";

std::string UnknownEscape(const std::string& shown) {
  return "Unknown escape character '" + shown + "' - ignoring\r\r\n.";
}

// The block that LoadSourceFile gives for `text`: its units and a zero unit.
TextBlock BlockOf(const std::u16string& text) {
  TextBlock block(text.begin(), text.end());
  block.push_back(0);
  return block;
}

// Parses `text` and prints the findings as buildstrings does.
ParsedSource Parse(const std::u16string& text, ParseDetail detail = ParseDetail::kConvert) {
  ParsedSource parsed;
  ParseSource(BlockOf(text), parsed, detail);
  PrintFindings(parsed.findings);
  return parsed;
}

// The text that the parse left unread.
std::u16string Rest(const ParsedSource& parsed) {
  const char16_t* block = parsed.entries.block.data();
  return std::u16string(block + parsed.restOffset, block + parsed.textUnits);
}

TEST(ReadLineTest, TakesEachLineUpToItsLineFeedAndNeverPastTheEnd) {
  const std::u16string text = u"ab\r\n\ncd\0ef\ngh"s;
  const char16_t* cursor = text.data();
  const char16_t* end = text.data() + text.size();
  std::u16string file_line = u"left over";
  const std::u16string expected[] = {u"ab\r", u"", u"cd", u"gh"};
  for (const std::u16string& line : expected) {
    ASSERT_TRUE(ReadLine(cursor, end, file_line));
    EXPECT_EQ(file_line, line);
  }
  EXPECT_EQ(cursor, end);
  EXPECT_FALSE(ReadLine(cursor, end, file_line));
  EXPECT_EQ(cursor, end);
}

TEST(ReadLineTest, FindsTheLineEndAtEveryPlaceAmongUnitsNearIt) {
  // The reader tests several units at a time: a line feed or a zero unit at
  // each place of a longer line, among units just above them (tab, 000B, 800A)
  // that end nothing, and a last line without a line feed of every length.
  const std::u16string filler = u"\t\x000B\x800A\xFFFFxyz\x0100\x8000\x0009"s;
  for (size_t at = 0; at <= filler.size(); ++at) {
    for (const std::u16string& stop : {u"\n"s, u"\0tail\n"s}) {
      const std::u16string line = filler.substr(0, at);
      const std::u16string text = line + stop + filler.substr(0, at % 5);
      const char16_t* cursor = text.data();
      const char16_t* end = text.data() + text.size();
      std::u16string file_line;
      ASSERT_TRUE(ReadLine(cursor, end, file_line));
      EXPECT_EQ(file_line, line) << at;
      EXPECT_EQ(cursor, text.data() + line.size() + stop.size()) << at;
      if (at % 5 != 0) {
        ASSERT_TRUE(ReadLine(cursor, end, file_line));
        EXPECT_EQ(file_line, filler.substr(0, at % 5)) << at;
      }
      EXPECT_EQ(cursor, end) << at;
    }
  }
}

struct UnescapeCase {
  std::u16string line;
  std::u16string value;
  std::string console;
};

// Each line as the value line of one entry.
TEST(ParseSourceTest, ResolvesKnownEscapesAndWarnsAboutTheRest) {
  const UnescapeCase cases[] = {
      {u"plain text", u"plain text", ""},
      {u"a\\\\b", u"a\\b", ""},
      {u"\\\\n", u"\\n", ""},  // an escaped backslash is not looked at again
      {u"x\\ny\\rz", u"x\ny\rz", ""},
      {u"\\N\\R", u"", UnknownEscape("N") + UnknownEscape("R")},
      {u"a\\tb\\\"c\\7", u"abc", UnknownEscape("t") + UnknownEscape("\"") + UnknownEscape("7")},
      {u"100\\%s", u"100s", UnknownEscape("%")},
      {u"ab\\", u"ab", UnknownEscape("")},
      {u"ab\\\r", u"ab", UnknownEscape("\r")},
      {u"\\\u20AC!", u"!", UnknownEscape("?")},
      {u"", u"", ""},
  };
  for (const UnescapeCase& c : cases) {
    for (ParseDetail detail : {ParseDetail::kConvert, ParseDetail::kCheck}) {
      CapturedConsole out;
      const ParsedSource parsed = Parse(u"STR_K\n" + c.line + u"\n$\n", detail);
      ASSERT_EQ(parsed.entries.size(), 1u);
      EXPECT_EQ(parsed.entries.Value(0), c.value);
      EXPECT_EQ(out.Text(), c.console);
    }
  }
}

struct ParseCase {
  const char* name;
  std::u16string text;
  EntryList entries;
  std::string console;
  std::u16string rest;  // the text after the cursor when parsing has returned
};

TEST(ParseSourceTest, Cases) {
  const ParseCase cases[] = {
      {"menu texts with CR LF line ends",
       u"; Menu texts\r\nSTR_MENU_START\r\nStart\r\n\r\n(menu) STR_QUIT\r\nQuit?\\nReally\r\n"
       u"$\r\nSTR_LATER\r\n",
       {{"MENU_START\r", u"Start\r"}, {"QUIT\r", u"Quit?\nReally\r"}},
       "",
       u"STR_LATER\r\n"},
      {"the line after an identifier line is always its value",
       u"STR_A\n$not an end\nSTR_B\nSTR_C is text\nSTR_D\n\n$\n",
       {{"A", u"$not an end"}, {"B", u"STR_C is text"}, {"D", u""}},
       "",
       u""},
      {"identifier lines: text before STR_ dropped, the rest kept whole",
       u"xx STR_ONE STR_TWO  \nv\nSTR_\n\nSTR_\r\n\r\nstr_lower\nnot a value\n"
       u" $ is no end line\nSTR_LAST\nlast\n$END\nSTR_AFTER\nafter\n",
       {{"ONE STR_TWO  ", u"v"}, {"", u""}, {"\r", u"\r"}, {"LAST", u"last"}},
       "",
       u"STR_AFTER\nafter\n"},
      {"a zero unit ends the line's content",
       u"\0STR_HIDDEN\nSTR_AB\0CD\nval\0ue\nSTR_E\n\0x\n\0$\n$\n"s,
       {{"AB", u"val"}, {"E", u""}},
       "",
       u""},
      {"units above ASCII",
       u"STR_CAF\u00C9\u0080\nNa\u00EFve \u20AC \xD83D\xDE00\n$\n",
       {{"CAF\xC9\x80", u"Na\u00EFve \u20AC \xD83D\xDE00"}},
       "",
       u""},
      {"an identifier unit above U+00FF",
       u"STR_A\u4E2DB\u00FF\nv\n$\n",
       {{"A?B\xFF", u"v"}},
       "Identifier character U+4E2D written as '?'\r\r\n",
       u""},
      {"the same identifier twice",
       u"STR_X\n1\nSTR_X\n2\n$\n",
       {{"X", u"1"}, {"X", u"2"}},
       "",
       u""},
      {"warnings in file order",
       u"STR_A\na\\tb\nSTR_B\n\\%c\\\n$\n",
       {{"A", u"ab"}, {"B", u"c"}},
       UnknownEscape("t") + UnknownEscape("%") + UnknownEscape(""),
       u""},
      {"no end line", u"STR_A\nx\n", {{"A", u"x"}}, kMissingEndLine, u""},
      {"a last value line without a line feed", u"STR_A\nx", {{"A", u"x"}}, kMissingEndLine, u""},
      {"an identifier line last", u"STR_A\nx\nSTR_B", {{"A", u"x"}, {"B", u""}}, kMissingEndLine, u""},
      {"an identifier line and a line feed last", u"STR_B\n", {{"B", u""}}, kMissingEndLine, u""},
      {"a last end line without a line feed", u"STR_A\nx\n$", {{"A", u"x"}}, "", u""},
      {"an empty text", u"", {}, kMissingEndLine, u""},
      {"only ignored lines", u"; nothing here\n\n", {}, kMissingEndLine, u""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (ParseDetail detail : {ParseDetail::kConvert, ParseDetail::kCheck}) {
      CapturedConsole out;
      const ParsedSource parsed = Parse(c.text, detail);
      EXPECT_EQ(parsed.entries, c.entries);
      EXPECT_EQ(out.Text(), c.console);
      EXPECT_EQ(Rest(parsed), c.rest);
    }
  }
}

TEST(ParseSourceTest, LongLinesAndIdentifiersAreTakenWhole) {
  const std::u16string identifier(100000, u'K');
  const std::u16string value(300000, u'v');
  const std::u16string text = u"STR_" + identifier + u"\r\n" + value + u"\r\n$\r\n";
  const ParsedSource parsed = Parse(text);
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries.Key(0), std::string(100000, 'K') + "\r");
  EXPECT_EQ(parsed.entries.Value(0), value + u"\r");
}

}  // namespace
