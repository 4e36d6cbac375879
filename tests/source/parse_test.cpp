// The line reader, the escapes and the parse over identifier and value lines
// with its findings.
#include "source/parse.h"

#include <gtest/gtest.h>

#include "console_capture.h"
#include "entry_printing.h"

using namespace std::string_literals;

namespace {

// The captured stream writes each line feed as CR LF, so a message that itself ends in CR LF shows
// up with two CRs.
const std::string kMissingEndLine = "Missing end line - stopping at end of file\r\r\n";

std::string UnknownEscape(const std::string& shown) {
  // The full stop stands after the line end, so the next message on the console starts right
  // behind it.
  return "Unknown escape character '" + shown + "' - ignoring\r\r\n.";
}

// The block that LoadSourceFile gives for `text`: its units and a zero unit.
TextBlock BlockOf(const std::u16string& text) {
  // Copying by range keeps zero units inside `text`, which the zero-unit cases need. An empty text
  // gives a block of one zero unit.
  TextBlock block(text.begin(), text.end());
  block.push_back(0);
  return block;
}

// Parses `text` and prints the findings as buildstrings does.
ParsedSource Parse(const std::u16string& text, ParseDetail detail = ParseDetail::kConvert) {
  ParsedSource parsed;
  ParseSource(BlockOf(text), parsed, detail);
  // Findings are printed only after the whole parse, so a caller must set up its CapturedConsole
  // before calling this, and the console text follows the order of the findings list.
  PrintFindings(parsed.findings);
  return parsed;
}

// The text that the parse left unread.
std::u16string Rest(const ParsedSource& parsed) {
  // `textUnits` leaves out the closing zero unit, so a parse that used up the whole text gives an
  // empty string.
  const char16_t* block = parsed.entries.block.data();
  return std::u16string(block + parsed.restOffset, block + parsed.textUnits);
}

TEST(ReadLineTest, TakesEachLineUpToItsLineFeedAndNeverPastTheEnd) {
  const std::u16string text = u"ab\r\n\ncd\0ef\ngh"s;
  const char16_t* cursor = text.data();
  const char16_t* end = text.data() + text.size();
  std::u16string file_line = u"left over";
  // The first line keeps its CR, since only the line feed is taken off. In the third, the zero
  // unit ends the content at "cd", yet the cursor still moves past "ef" and the line feed, so "gh"
  // comes next.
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
  // The filler's 800A shares its low byte with the line feed, and 0100 and 8000 have a zero low
  // byte, so a test on bytes instead of whole units would stop too early.
  for (size_t at = 0; at <= filler.size(); ++at) {
    for (const std::u16string& stop : {u"\n"s, u"\0tail\n"s}) {
      const std::u16string line = filler.substr(0, at);
      // Up to four units follow the stop. With `at` 7 and the zero stop, the first read leaves the
      // cursor at 7 + 6 = 13 and the second takes two units up to the end at 15. With `at` 0, 5 or
      // 10 nothing follows.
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
  // A doubled backslash, \n and \r resolve; another unit is dropped together with its backslash
  // and named in a warning. A CR behind a backslash counts as such a unit, so the value loses its
  // CR. A backslash that ends the line is named as an empty text.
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
    // Both levels must print the same. The line ending in a CR also mixes line ends, which kCheck
    // records as a finding, so this holds only while PrintFindings writes nothing for that kind.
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
  // Outside a value line, a line that starts with $ ends the parse, and a line with STR_ opens an
  // entry whose key is all that follows the first STR_, CR and trailing blanks included. So "xx
  // STR_ONE STR_TWO  " gives the key "ONE STR_TWO  ", while " $ is no end line" is skipped because
  // of its leading space. A repeated identifier stays two entries, and an identifier line with
  // nothing after it gets an empty value.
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
      {"long identifiers and values: units above U+00FF and escapes past the first few",
       u"STR_ABCDEFGHIJ\u4E2DKLMNOPQRSTU\u00E9VWXYZ\u20AC\n"
       u"0123456789abcdef\\n0123456789abcdef\\q0123456789\\\\x\n$\n",
       {{"ABCDEFGHIJ?KLMNOPQRSTU\xE9VWXYZ?", u"0123456789abcdef\n0123456789abcdef0123456789\\x"}},
       "Identifier character U+4E2D written as '?'\r\r\n"
       "Identifier character U+20AC written as '?'\r\r\n" + UnknownEscape("q"),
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

// A finding as the expectations below write it.
struct Found {
  FindingKind kind;
  uint32_t line;
  uint32_t column;
  // The unit that the finding is about, or 0 where there is none to name, as for a backslash at
  // the line end.
  char16_t unit;
  // The line whose line end set the pattern, for kMixedLineEnds; 0 in the other expectations.
  uint32_t otherLine;
  bool operator==(const Found& o) const {
    return kind == o.kind && line == o.line && column == o.column && unit == o.unit &&
           otherLine == o.otherLine;
  }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Found.
void PrintTo(const Found& f, std::ostream* os) {
  *os << "{kind " << int(f.kind) << ", " << f.line << ":" << f.column << ", unit " << int(f.unit)
      << ", other line " << f.otherLine << "}";
}

std::vector<Found> FoundIn(const ParsedSource& parsed) {
  std::vector<Found> found;
  for (const Finding& f : parsed.findings)
    found.push_back(Found{f.kind, f.at.line, f.at.column, f.unit, f.otherLine});
  return found;
}

struct FindingCase {
  const char* name;
  std::u16string text;
  std::vector<Found> check;     // every finding, at ParseDetail::kCheck
  std::vector<Found> convert;   // what buildstrings gets
};

TEST(ParseSourceTest, FindingsAndTheirPositions) {
  using K = FindingKind;
  // Lines and columns count from 1. In the fifth case's second line the trailing blanks start at
  // column 11 and the CR stands at 13; the mixed line end is listed before the findings on that
  // line's content. Blanks alone before STR_ give no finding. A missing end line is placed one
  // past the last unit, at 3:6, or at 3:1 when a line feed came last.
  const FindingCase cases[] = {
      {"escapes at the column of their backslash, wide identifier units at theirs",
       u"; x\nSTR_A\u4E2D\nab\\t\\\\x\nSTR_B\nc\\\n$\n",
       {{K::kWideIdentifierUnit, 2, 6, 0x4E2D, 0}, {K::kUnknownEscape, 3, 3, u't', 0},
        {K::kBackslashAtLineEnd, 5, 2, 0, 0}},
       {{K::kWideIdentifierUnit, 2, 6, 0x4E2D, 0}, {K::kUnknownEscape, 3, 3, u't', 0},
        {K::kBackslashAtLineEnd, 5, 2, 0, 0}}},
      {"the first line end unlike the first line's, once, at its CR or LF",
       u"STR_A\r\nx\r\nSTR_B\ny\r\nz\n$\n",
       {{K::kMixedLineEnds, 3, 6, u'\n', 1}},
       {}},
      {"LF first, then CR LF",
       u"a\nb\r\n$\n",
       {{K::kMixedLineEnds, 2, 2, u'\r', 1}},
       {}},
      {"a zero unit, text before STR_, trailing blanks before the CR",
       u"ab\0cd\n (x) STR_K \t\r\nv\r\n \tSTR_L\r\nw\r\n$\r\n"s,
       {{K::kZeroUnit, 1, 3, 0, 0}, {K::kMixedLineEnds, 2, 13, u'\r', 1},
        {K::kTextBeforeMark, 2, 1, 0, 0}, {K::kTrailingBlanks, 2, 11, 0, 0}},
       {}},
      {"an identifier line last, without a line feed: no value line, no end line",
       u"STR_A\nx\nSTR_B",
       {{K::kMissingValueLine, 3, 1, 0, 0}, {K::kMissingEndLine, 3, 6, 0, 0}},
       {{K::kMissingEndLine, 3, 6, 0, 0}}},
      {"no end line after a last line feed", u"STR_A\nx\n",
       {{K::kMissingEndLine, 3, 1, 0, 0}},
       {{K::kMissingEndLine, 3, 1, 0, 0}}},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoundIn(Parse(c.text, ParseDetail::kCheck)), c.check);
    // kConvert leaves out mixed line ends, zero units, text before the mark, trailing blanks and
    // the missing value line; the escape, identifier and end line findings stay at both levels.
    EXPECT_EQ(FoundIn(Parse(c.text, ParseDetail::kConvert)), c.convert);
  }
}

TEST(ParseSourceTest, PositionsOfEntriesAndOfTheEnd) {
  ParsedSource parsed = Parse(u"; head\n  STR_A\nx\n\nSTR_B\ny\n$ end\nSTR_C\nz\n",
                              ParseDetail::kCheck);
  ASSERT_EQ(parsed.positions.size(), 2u);
  EXPECT_EQ(parsed.positions[0].line, 2u);
  EXPECT_EQ(parsed.positions[0].column, 3u);
  EXPECT_EQ(parsed.positions[1].line, 5u);
  EXPECT_EQ(parsed.positions[1].column, 1u);
  EXPECT_TRUE(parsed.endLineFound);
  EXPECT_EQ(parsed.end.line, 7u);
  EXPECT_EQ(parsed.end.column, 1u);
  EXPECT_EQ(parsed.restAt.line, 8u);
  EXPECT_EQ(parsed.restAt.column, 1u);
  EXPECT_EQ(Rest(parsed), u"STR_C\nz\n");
  // An end line without a line feed: the rest starts after its last unit.
  parsed = Parse(u"STR_A\nx\n$end", ParseDetail::kCheck);
  EXPECT_EQ(parsed.restAt.line, 3u);
  EXPECT_EQ(parsed.restAt.column, 5u);
  EXPECT_EQ(Rest(parsed), u"");
}

}  // namespace
