// The parse in pieces against the parse in one piece: for every text and
// every size of piece, the same entries, findings, end and block, byte for
// byte, whatever lines the cuts fall between.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "source/parse.h"

using namespace std::string_literals;

namespace {

// Adds the closing zero that a text block carries, so a block is one unit longer than its text.
TextBlock BlockOf(const std::u16string& text) {
  TextBlock block(text.begin(), text.end());
  block.push_back(0);
  return block;
}

// Builds a fresh block on each call, because the parse takes it over and may change it.
ParsedSource InPieces(const std::u16string& text, size_t pieceUnits) {
  ParsedSource parsed;
  ParseSourceInPieces(BlockOf(text), parsed, pieceUnits);
  return parsed;
}

// Everything the parse gives, as text, so that a difference shows where it is.
std::string Describe(const ParsedSource& parsed) {
  std::string out;
  // The space after each number keeps neighbours apart: 1 and 23 must not read like 12 and 3.
  auto number = [&out](uint64_t value) { out += std::to_string(value) + " "; };
  // Entries are described by offsets and lengths, so equal text at a different place in the block
  // still counts as a difference.
  for (const Entry& entry : parsed.entries.entries) {
    out += "entry ";
    number(entry.keyOffset);
    number(entry.keyLength);
    number(entry.valueOffset);
    number(entry.valueLength);
    out += "\n";
  }
  for (const Finding& finding : parsed.findings) {
    out += "finding ";
    number(uint64_t(finding.kind));
    number(finding.unit);
    number(finding.at.line);
    number(finding.at.column);
    out += "\n";
  }
  out += "end ";
  number(parsed.endLineFound);
  number(parsed.end.line);
  number(parsed.end.column);
  number(parsed.restOffset);
  number(parsed.restAt.line);
  number(parsed.restAt.column);
  number(parsed.textUnits);
  out += "\nblock ";
  // The block is written out whole, so that units outside the entries are compared as well.
  for (char16_t unit : parsed.entries.block)
    number(unit);
  return out;
}

void ExpectSameInEveryPieceSize(const std::u16string& text, const std::string& what) {
  // A piece of size() + 1 units covers the text and its closing zero, so this is the parse without
  // a cut. The plain ParseSource must agree with it before the smaller pieces are tried.
  const std::string whole = Describe(InPieces(text, text.size() + 1));
  ParsedSource plain;
  ParseSource(BlockOf(text), plain);
  ASSERT_EQ(Describe(plain), whole) << what;
  // Starts at pieces of one unit, so that a cut can fall at any place in a line. Each size parses
  // the whole text again, which suits short texts only.
  for (size_t pieceUnits = 1; pieceUnits <= text.size() + 1; ++pieceUnits)
    ASSERT_EQ(Describe(InPieces(text, pieceUnits)), whole) << what << ", pieces of " << pieceUnits;
}

TEST(ParseInPiecesTest, GivesWhatTheParseInOnePieceGives) {
  // Texts with zero units inside carry the s suffix; without it the literal would end at the first
  // zero.
  const struct {
    const char* what;
    std::u16string text;
  } cases[] = {
      {"CR LF lines, comments, escapes and a wide identifier unit",
       u"; menu\r\nSTR_MENU_START\r\nStart\\t\r\n\r\n(x) STR_QUIT\r\nQuit?\\nReally\\\r\n"
       u"STR_\u0100A\r\nv\\\\n\r\n$\r\nSTR_LATER\r\nlater\r\n"},
      {"values that hold STR_ or begin with $, the list going on after them",
       u"STR_A\nSTR_B\nSTR_C\n$1\nSTR_D\nd\n$\n"},
      {"identifiers after the end line that narrowing would turn into 8-bit STR_",
       u"STR_A\na\n$\nSTR_STR_X\nSTR_STR_Y\nSTR_STR_STR_Z\nz\n"},
      {"many lines that begin with $, only the last an end line",
       u"STR_A\n$a\nSTR_B\n$b\nx\nSTR_C\n$c\nSTR_D\n$d\n$end\nSTR_E\ne\n"},
      {"no end line, an identifier line last", u"STR_A\na\nplain\nSTR_B"},
      {"no end line, a value without a line feed last", u"STR_A\na\nSTR_B\nb"},
      {"every line holds STR_", u"STR_A\nSTR_B\nSTR_C\nSTR_D\nSTR_E\nSTR_F\nSTR_G\n$\n"},
      {"zero units inside lines", u"x\0STR_A\nSTR_B\0tail\nb\0\\t\n\0$\nSTR_C\nc\n$\n"s},
      {"no line feed at all", u"STR_ONLY\r"},
      {"an end line alone", u"$"},
      {"the empty text", u""},
      {"lines of line feeds only", u"\n\n\n\nSTR_A\n\n\n\n$\n\n"},
      {"a lower-case mark and a mark cut by a zero unit", u"str_a\nx\nST\0R_B\ny\nSTR_C\nc\n"s},
  };
  for (const auto& c : cases)
    ExpectSameInEveryPieceSize(c.text, c.what);
}

// Texts of random lines from a small stock that holds every kind of line
// the parse tells apart, with LF and CR LF ends mixed.
TEST(ParseInPiecesTest, GivesWhatTheParseInOnePieceGivesOnRandomTexts) {
  // Besides plain lines the stock has near misses, such as a $ after a space and STR_ behind a
  // zero unit.
  const std::u16string stock[] = {
      u"STR_KEY",  u"STR_",      u"a STR_B ", u"$",    u"$x",   u"",        u"plain",
      u"v\\n\\r",  u"v\\q",      u"v\\",      u"\0STR_Z"s, u"STR_\u00E9\u0101", u"x$",
      u" $",       u"STR_STR_A", u"\u20AC",   u"\\\\", u"STR_A\0\\t"s,
  };
  // A fixed start gives the same texts on each run, so the round number in a failure is enough to
  // find its text again.
  uint64_t state = 20261220;
  auto next = [&state](uint64_t bound) {
    // The multiplication wraps around at 64 bits, as unsigned arithmetic may. The result is taken
    // from the upper bits because the low ones of such a generator repeat after a short period.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const uint64_t lines = next(24);
    for (uint64_t i = 0; i < lines; ++i) {
      text += stock[next(sizeof stock / sizeof stock[0])];
      // Of eight values, 0 adds no line end, 1 to 3 add LF and 4 to 7 add CR LF. Without an end
      // two stock lines join: "STR_" and "STR_KEY" become "STR_STR_KEY".
      const uint64_t end = next(8);
      text += end == 0 ? u"" : end < 4 ? u"\n" : u"\r\n";
    }
    ExpectSameInEveryPieceSize(text, "round " + std::to_string(round));
  }
}

// A text large enough that the parse cuts it by itself on a machine with
// several cores: the same result as in one piece.
TEST(ParseInPiecesTest, ALargeTextGivesWhatOnePieceGives) {
  std::u16string text = u"; strings\r\n";
  for (int i = 0; i < 60000; ++i) {
    // 7919 has no factor in common with 60000, so each number from 0 to 59999 comes up once, in
    // mixed order: 0, 7919, 15838 and, for i = 8, 3352. The keys are therefore distinct. The
    // product stays below 2^31.
    const std::string number = std::to_string(i * 7919 % 60000);
    text += u"STR_KEY_" + std::u16string(number.begin(), number.end()) + u"\r\n";
    // Each 97th value begins with $ and must be taken as a value, not as the end of the list.
    text += i % 97 == 0 ? u"$ value with \\t\r\n" : u"Value with \\n and \u00E9\r\n";
    if (i % 50 == 0)
      text += u"; section\r\n";
  }
  text += u"$\r\nSTR_AFTER\r\nafter\r\n";
  const std::string whole = Describe(InPieces(text, text.size() + 1));
  ParsedSource parsed;
  ParseSource(BlockOf(text), parsed);
  // Compared with == inside EXPECT_TRUE so that a failure does not print two descriptions of
  // millions of numbers.
  EXPECT_TRUE(Describe(parsed) == whole);
  // STR_AFTER stands behind the end line and must not be counted.
  EXPECT_EQ(parsed.entries.size(), 60000u);
  // The text has about 2.16 million units, so these sizes range from some two thousand pieces down
  // to a handful. Trying each size, as for the short texts, would take far too long.
  for (size_t pieceUnits : {1000, 4096, 100000, 700000})
    EXPECT_TRUE(Describe(InPieces(text, pieceUnits)) == whole) << pieceUnits;
}

}  // namespace
