// End to end: the built checkstrings run on small fixture folders, one per
// kind of finding; diagnostic lines and exit codes compared exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "required_tool.h"
#include "sarif_validation.h"
#include "table/entry.h"
#include "table_bytes.h"
#include "test_util.h"

using namespace std::string_literals;

namespace {

// Drives the built programs as a user would: a test fills a scratch folder with sources, tables or
// both, runs the checker there and compares its streams and exit status exactly. Simple scenarios
// are rows of CheckCase handed to ExpectCheck, which makes a new folder for each; tests that need
// several runs, or buildstrings between two states of a folder, are written out step by step.
// Where tables matter the order is fixed: write sources, build, then change a source or table so
// that the two disagree. JSON and SARIF output is read back by Python, and parts of the README are
// compared with what the programs really do.
const std::string kChecker = CHECKSTRINGS_PATH;
// Makes the tables for the tests. It works on its current folder and writes bstrings.LANG beside
// strings.LANG, so it must run before a source is changed whenever a stale table is wanted.
const std::string kBuilder = BUILDSTRINGS_PATH;
const std::string kExamples = EXAMPLES_DIR;
const std::string kFixtures = FIXTURES_DIR;
const std::string kCompareScript = COMPARE_SCRIPT;
const std::string kReadme = README_PATH;

using Files = std::vector<std::pair<std::string, std::string>>;

// One run and all that it must print. Because ExpectCheck demands an empty standard error, runs
// that end in a usage or I/O error do not fit here and have tests of their own.
struct CheckCase {
  const char* name;
  Files files;
  // Empty means folder mode, in which the checker finds the strings.* files itself. Files with
  // other names, such as t in the table cases, are read only when they are named here.
  std::vector<std::string> args;
  // The complete standard output including the summary line, so an extra finding fails a case just
  // as a missing one does.
  std::string out;
  // 1 as soon as the summary counts an error, and 0 for warnings and notes alone.
  int status;
};

// Runs the checker on the case's fixture folder.
void ExpectCheck(const CheckCase& c) {
  // Puts the case's name into every failure below; without it all rows of a test would fail at the
  // same three lines.
  SCOPED_TRACE(c.name);
  // A folder per case, because folder mode would otherwise pick up the files that an earlier case
  // left.
  ScratchDir dir;
  for (const auto& file : c.files)
    WriteFileBytes(dir.File(file.first), file.second);
  RunResult run = RunProgram(kChecker, c.args, dir.path);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, c.status);
}

// Gives text the mark and byte order of a proper source file. Cases about damaged bytes append to
// its result or do without it.
std::string Source(const std::u16string& text) {
  return SourceFileBytes(text);
}

// The comment on the first line moves identifiers to even lines: HELLO is on 2, SCORE on 4, QUIT
// on 6, their values one line further down, and the end line is 8. The doubled percent sign in
// SCORE stands for a plain one and is not a placeholder, so that value has two: %d and %5.2f.
const std::u16string kEnglish =
    u"; English\r\nSTR_HELLO\r\nHello, %s!\r\nSTR_SCORE\r\n%d points (%5.2f%%)\r\n"
    u"STR_QUIT\r\nQuit\r\n$\r\n";

TEST(CheckStringsTest, SourceFindings) {
  const CheckCase cases[] = {
      {"a clean file",
       {{"strings.eng", Source(kEnglish)}},
       {},
       "0 errors, 0 warnings in 1 file\n",
       0},
      {"no byte-order mark",
       {{"strings.eng", "STR_A\n"s + Utf16Bytes(u"\nSTR_A\nA\n$\n")}},
       {},
       "strings.eng:1:1: error: first two bytes 53 54 are not the byte-order mark FF FE; they "
       "are skipped\n"
       "1 error, 0 warnings in 1 file\n",
       1},
      {"an empty file",
       {{"strings.eng", ""}},
       {},
       "strings.eng:1:1: error: file of 0 bytes has no byte-order mark\n"
       "strings.eng:1:1: warning: no end line ('$'): the list ends with the text\n"
       "1 error, 1 warning in 1 file\n",
       1},
      {"a file of one byte",
       {{"strings.eng", "\xFF"}},
       {},
       "strings.eng:1:1: error: file of 1 byte has no byte-order mark\n"
       "strings.eng:1:1: warning: no end line ('$'): the list ends with the text\n"
       "1 error, 1 warning in 1 file\n",
       1},
      {"a file that is just the byte-order mark",
       {{"strings.eng", "\xFF\xFE"}},
       {},
       "strings.eng:1:1: warning: no end line ('$'): the list ends with the text\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"an odd byte count",
       {{"strings.eng", Source(u"STR_A\nA\n$\n") + "\x01"}},
       {},
       "strings.eng:4:1: warning: odd number of bytes: the last byte is ignored\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"unknown escapes",
       {{"strings.eng", Source(u"STR_A\r\n\\t and \\%\\\r\nSTR_B\nok\\\\\\n\\r\\\n$\n")}},
       {},
       "strings.eng:2:1: warning: unknown escape '\\t' is dropped\n"
       "strings.eng:2:8: warning: unknown escape '\\%' is dropped\n"
       "strings.eng:2:10: warning: unknown escape: the backslash and the U+000D after it are "
       "dropped\n"
       "strings.eng:3:6: warning: mixed line ends: LF here, CR LF on line 1\n"
       "strings.eng:4:9: warning: backslash at the end of the line is dropped\n"
       "0 errors, 5 warnings in 1 file\n",
       0},
      {"a repeated identifier",
       {{"strings.eng", Source(u"STR_A\nfirst\nSTR_B\nb\nSTR_A\nsecond\n  STR_A\nthird\n$\n")}},
       {},
       "strings.eng:5:1: error: duplicate identifier 'A'\n"
       "strings.eng:1:1: note: previous definition here\n"
       "strings.eng:7:3: error: duplicate identifier 'A'\n"
       "strings.eng:1:1: note: previous definition here\n"
       "2 errors, 0 warnings in 1 file\n",
       1},
      {"identifiers that differ only in case",
       {{"strings.eng", Source(u"STR_Menu\r\nm\r\nSTR_MENU_\r\nx\r\nSTR_menu\r\nM\r\n$\r\n")}},
       {},
       "strings.eng:5:1: warning: identifier 'menu' differs from 'Menu' only in case; key order "
       "holds them equal, and the table keeps them in file order\n"
       "strings.eng:1:1: note: previous definition here\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"an identifier character above U+00FF",
       {{"strings.eng", Source(u"STR_\u00C9T\u00C9\nsummer\nSTR_\u20AC\nEuro\n$\n")}},
       {},
       "strings.eng:3:5: error: identifier character U+20AC is above U+00FF and becomes '?'\n"
       "1 error, 0 warnings in 1 file\n",
       1},
      {"text before STR_ and trailing white space",
       {{"strings.eng",
         Source(u"; see STR_A\r\nx\r\n\tSTR_B\r\nb\r\nSTR_C \t\r\nc\r\nSTR_D x\nd\n$\n")}},
       {},
       "strings.eng:1:1: warning: text before STR_ is dropped from the identifier\n"
       "strings.eng:5:6: warning: trailing white space is part of the identifier\n"
       "strings.eng:7:8: warning: mixed line ends: LF here, CR LF on line 1\n"
       "0 errors, 3 warnings in 1 file\n",
       0},
      {"mixed line ends are reported once",
       {{"strings.eng", Source(u"STR_A\nA\nSTR_B\r\nB\r\nSTR_C\r\nC\n$")}},
       {},
       "strings.eng:3:6: warning: mixed line ends: CR LF here, LF on line 1\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"no end line, and an identifier without a value line",
       {{"strings.eng", Source(u"STR_A\r\nA\r\nSTR_B")}},
       {},
       "strings.eng:3:1: warning: identifier has no value line\n"
       "strings.eng:3:6: warning: no end line ('$'): the list ends with the text\n"
       "0 errors, 2 warnings in 1 file\n",
       0},
      {"identifier lines after the end line",
       {{"strings.eng", Source(u"STR_A\nA\n$END\n; old\nSTR_B\nB\nx STR_C\nC\n")}},
       {},
       "strings.eng:5:1: note: 2 identifier lines after the end line are not read\n"
       "0 errors, 0 warnings in 1 file\n",
       0},
      {"zero units inside lines",
       {{"strings.eng", Source(u"STR_A\0B\nA\0\0x\n\0STR_C\nSTR_D\nD\n$\n"s)}},
       {},
       "strings.eng:1:6: warning: zero character ends the line; the rest of it is ignored\n"
       "strings.eng:2:2: warning: zero character ends the line; the rest of it is ignored\n"
       "strings.eng:3:1: warning: zero character ends the line; the rest of it is ignored\n"
       "0 errors, 3 warnings in 1 file\n",
       0},
      {"warnings as errors",
       {{"strings.eng", Source(u"STR_A\nA\\t\nSTR_a\na\n$\n")}},
       {"--werror"},
       "strings.eng:2:2: error: unknown escape '\\t' is dropped\n"
       "strings.eng:3:1: error: identifier 'a' differs from 'A' only in case; key order holds "
       "them equal, and the table keeps them in file order\n"
       "strings.eng:1:1: note: previous definition here\n"
       "2 errors, 0 warnings in 1 file\n",
       1},
      {"identifiers in messages are shown escaped",
       {{"strings.eng", Source(u"STR_\u00E9\\%\r\nA\r\nSTR_\u00E9\\%\r\nB\r\n$\r\n")}},
       {},
       "strings.eng:3:1: error: duplicate identifier '\\xE9\\\\%'\n"
       "strings.eng:1:1: note: previous definition here\n"
       "1 error, 0 warnings in 1 file\n",
       1},
  };
  for (const CheckCase& c : cases)
    ExpectCheck(c);
}

// Laid out line for line like kEnglish. The space before the doubled percent sign is a difference
// in the text but not in the placeholders, so the pair must compare without findings.
const std::u16string kFrench =
    u"; French\r\nSTR_HELLO\r\nBonjour, %s !\r\nSTR_SCORE\r\n%d points (%5.2f %%)\r\n"
    u"STR_QUIT\r\nQuitter\r\n$\r\n";

TEST(CheckStringsTest, LanguagesAgainstTheReference) {
  // The order of placeholders counts: %5.2f %d is an error against %d %5.2f. A repeated identifier
  // is compared by its first value only, so the %d in the second German HELLO gives no finding.
  // For the Spanish file, the carriage returns that are missing from three identifiers give one
  // error for the file instead of three missing and three extra ones. A percent sign, a space and
  // an e read as a conversion with the space flag, which is why 50% extra is refused beside a %d.
  const CheckCase cases[] = {
      {"languages that agree",
       {{"strings.eng", Source(kEnglish)}, {"strings.fre", Source(kFrench)}},
       {},
       "0 errors, 0 warnings in 2 files\n",
       0},
      {"missing and extra identifiers",
       {{"strings.eng", Source(kEnglish)},
        {"strings.ger",
         Source(
             u"STR_HELLO\r\nHallo, %s!\r\nSTR_EXTRA\r\nmehr\r\nSTR_HELLO\r\nnochmal %d\r\n$\r\n")}},
       {},
       "strings.ger:3:1: warning: identifier 'EXTRA' is not in the reference strings.eng\n"
       "strings.ger:5:1: error: duplicate identifier 'HELLO'\n"
       "strings.ger:1:1: note: previous definition here\n"
       "strings.ger:7:1: error: missing identifier 'SCORE'\n"
       "strings.eng:4:1: note: defined here\n"
       "strings.ger:7:1: error: missing identifier 'QUIT'\n"
       "strings.eng:6:1: note: defined here\n"
       "3 errors, 1 warning in 2 files\n",
       1},
      {"placeholders that differ",
       {{"strings.eng", Source(kEnglish)},
        {"strings.ita", Source(u"STR_SCORE\r\n(%5.2f%%) %d "
                               u"punti\r\nSTR_HELLO\r\nCiao!\r\nSTR_QUIT\r\nEsci %%\r\n$\r\n")}},
       {},
       "strings.ita:2:1: error: placeholders differ from the reference: %5.2f %d here, %d %5.2f "
       "in strings.eng\n"
       "strings.eng:5:1: note: reference value here\n"
       "strings.ita:4:1: error: placeholders differ from the reference: none here, %s in "
       "strings.eng\n"
       "strings.eng:3:1: note: reference value here\n"
       "2 errors, 0 warnings in 2 files\n",
       1},
      {"line ends that differ from the reference's",
       {{"strings.eng", Source(kEnglish)},
        {"strings.spa",
         Source(
             u"STR_HELLO\n\u00A1Hola, %s!\nSTR_SCORE\n%d puntos (%5.2f %%)\nSTR_QUIT\nSalir\n"
             u"$\n")}},
       {},
       "strings.spa:1:1: error: line ends differ from the reference: 3 identifiers differ from "
       "strings.eng's by a carriage return\n"
       "1 error, 0 warnings in 2 files\n",
       1},
      {"another reference",
       {{"strings.eng", Source(kEnglish)},
        {"strings.fre", Source(u"STR_HELLO\r\nBonjour %s\r\n$\r\n")}},
       {"--reference", "fre"},
       "strings.eng:4:1: warning: identifier 'SCORE' is not in the reference strings.fre\n"
       "strings.eng:6:1: warning: identifier 'QUIT' is not in the reference strings.fre\n"
       "0 errors, 2 warnings in 2 files\n",
       0},
      {"no reference: no comparison, said once",
       {{"strings.fre", Source(kFrench)}, {"strings.ger", Source(u"STR_X\nx\n$\n")}},
       {},
       "strings.fre: note: no reference strings.eng among the files, so the languages are not "
       "compared (--reference LANG chooses another)\n"
       "0 errors, 0 warnings in 2 files\n",
       0},
      {"the reference's own placeholders, which no formatter takes",
       {{"strings.eng", Source(u"STR_A\r\n%1$s and %s\r\nSTR_B\r\nGain %d (50% extra)\r\n$\r\n")},
        {"strings.fre",
         Source(u"STR_A\r\n%s et %s\r\nSTR_B\r\nGagnez %d (50 %% de plus)\r\n$\r\n")}},
       {},
       "strings.eng:2:1: error: placeholders mix numbered and plain conversions: %1$s %s; "
       "formatters refuse a string with both\n"
       "strings.eng:4:1: error: a percent sign is not written %% in a string with placeholders: "
       "formatters read '% e' as a placeholder\n"
       "2 errors, 0 warnings in 2 files\n",
       1},
      {"a language without a reference is checked on its own",
       {{"strings.fre", Source(u"STR_A\r\n%s et %1$s\r\nSTR_B\r\n50 % de plus\r\n$\r\n")}},
       {},
       "strings.fre:2:1: error: placeholders mix numbered and plain conversions: %s %1$s; "
       "formatters refuse a string with both\n"
       "strings.fre: note: no reference strings.eng among the files, so the languages are not "
       "compared (--reference LANG chooses another)\n"
       "1 error, 0 warnings in 1 file\n",
       1},
      {"the reference beside a file that is given alone",
       {{"strings.eng", Source(kEnglish)},
        {"strings.fre", Source(u"STR_HELLO\r\nBonjour %d !\r\n$\r\n")}},
       {"strings.fre"},
       "strings.fre:2:1: error: placeholders differ from the reference: %d here, %s in "
       "strings.eng\n"
       "strings.eng:3:1: note: reference value here\n"
       "strings.fre:3:1: error: missing identifier 'SCORE'\n"
       "strings.eng:4:1: note: defined here\n"
       "strings.fre:3:1: error: missing identifier 'QUIT'\n"
       "strings.eng:6:1: note: defined here\n"
       "3 errors, 0 warnings in 1 file\n",
       1},
  };
  for (const CheckCase& c : cases)
    ExpectCheck(c);
}

// Follows one folder through four states: tables just built, one stale and one damaged, tables
// given by name, and a table given together with its source.
TEST(CheckStringsTest, TablesBesideTheirSources) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), Source(kFrench));
  // Without fresh tables nothing after this line would mean anything, so a failed build ends the
  // test.
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  RunResult fresh = RunProgram(kChecker, {}, dir.path);
  // Two sources and the two tables beside them make 4 files; in folder mode the tables are checked
  // without being asked for.
  EXPECT_EQ(fresh.out, "0 errors, 0 warnings in 4 files\n");
  EXPECT_EQ(fresh.status, 0);

  // The French text changes after the build, the English table is cut short.
  WriteFileBytes(dir.File("strings.fre"),
                 Source(u"STR_HELLO\r\nSalut, %s !\r\nSTR_SCORE\r\n%d points (%5.2f %%)\r\n"
                        u"STR_QUIT\r\nQuitter\r\n$\r\n"));
  // The intact table is kept, because the bytes on disk are cut next and the good ones are needed
  // again under another name.
  const std::string english = ReadFileBytes(dir.File("bstrings.eng"));
  // One byte less leaves the last of the three entries without its full terminator, which makes
  // the table invalid as a whole.
  WriteFileBytes(dir.File("bstrings.eng"), english.substr(0, english.size() - 1));
  RunResult stale = RunProgram(kChecker, {}, dir.path);
  // A table that cannot be read as one gives its error and is not compared with the source as
  // well. The French table is intact and differs in one value, so it is only a warning.
  EXPECT_EQ(stale.out,
            "bstrings.eng: error: not a valid table: entry 3: value has no terminator\n"
            "bstrings.fre: warning: stale table: the value of 'HELLO' differs from strings.fre's "
            "(run buildstrings)\n"
            "1 error, 1 warning in 4 files\n");
  EXPECT_EQ(stale.status, 1);

  // Tables given by name, told from sources by their content.
  WriteFileBytes(dir.File("strings.fre"), Source(u"STR_NEW\r\nneu\r\n" + kFrench));
  WriteFileBytes(dir.File("bld"), english);
  // The name is that of the table bld without its b, but the file is no strings source. The
  // checker must not pair the two by that letter alone; if it did, a stale warning for bld would
  // appear below.
  WriteFileBytes(dir.File("ld"), Source(u"STR_NOT_ITS_SOURCE\n"));
  RunResult named = RunProgram(kChecker, {"bstrings.fre", "bld"}, dir.path);
  // The new identifier changes the number of entries, 3 against 4, and the message then gives the
  // counts instead of a differing value.
  EXPECT_EQ(named.out,
            "bstrings.fre: warning: stale table: it has 3 entries, strings.fre gives 4 (run "
            "buildstrings)\n"
            "0 errors, 1 warning in 2 files\n");
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(RunProgram(kChecker, {"--werror", "bstrings.fre"}, dir.path).status, 1);
  // A table given with its source is checked once.
  RunResult both = RunProgram(kChecker, {"strings.fre", "bstrings.fre"}, dir.path);
  // Naming both must not check the table twice: one stale warning and 2 files. The other warning
  // is about the source, whose NEW is not in the English file beside it.
  EXPECT_EQ(both.out,
            "strings.fre:1:1: warning: identifier 'NEW' is not in the reference strings.eng\n"
            "bstrings.fre: warning: stale table: it has 3 entries, strings.fre gives 4 (run "
            "buildstrings)\n"
            "0 errors, 2 warnings in 2 files\n");
}

TEST(CheckStringsTest, TheExamplesCheckClean) {
  ScratchDir dir;
  for (const char* language : {"eng", "fre", "ger", "ita", "spa"}) {
    const std::string name = "strings."s + language;
    WriteFileBytes(dir.File(name), ReadFileBytes(kExamples + "/" + name));
  }
  // Expected in both runs. A note is counted neither as error nor as warning, and --werror leaves
  // it a note, so the second run still ends with status 0.
  const std::string clean =
      "strings.eng:34:1: note: 1 identifier line after the end line is not read\n";
  RunResult before = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(before.out, clean + "0 errors, 0 warnings in 5 files\n");
  EXPECT_EQ(before.status, 0);
  // From here each of the five sources has a table beside it, and the count goes from 5 files to
  // 10.
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  RunResult after = RunProgram(kChecker, {"--werror"}, dir.path);
  EXPECT_EQ(after.out, clean + "0 errors, 0 warnings in 10 files\n");
  EXPECT_EQ(after.status, 0);
}

// A table of one entry whose keys end at an odd offset, so that it has a
// filler byte (at offset 19).
std::string TableWithFiller(char filler) {
  // The offset below holds only for a single entry with this two-letter identifier. Another key or
  // a second entry moves the values, and byte 19 would then be something else or there would be no
  // filler at all.
  std::string bytes = TableBytes({{"AB", u"x"}});
  bytes[19] = filler;
  return bytes;
}

TEST(CheckStringsTest, TableLayout) {
  // Key order ignores case: a comes before B here, although B has the smaller byte value. A table
  // sorted by bytes would be the faulty one.
  const std::string ordered = TableBytes({{"a", u"1"}, {"B", u"2"}});
  // In the row out of key order the entries are b, A, c, C, a. A sorts before b, which is the
  // place named in the message; c and C are equal and may stand in either order; a sorts before C,
  // which is the 1 more place.
  const CheckCase cases[] = {
      {"a table as the writer lays it out",
       {{"t", ordered}},
       {"t"},
       "0 errors, 0 warnings in 1 file\n",
       0},
      {"out of key order",
       {{"t", TableBytes({{"b", u"1"}, {"A", u"2"}, {"c", u"3"}, {"C", u"4"}, {"a", u"5"}})}},
       {"t"},
       "t: error: not in key order: entry 2 ('A') sorts before entry 1 ('b'), and 1 more place; "
       "the game looks entries up in key order\n"
       "1 error, 0 warnings in 1 file\n",
       1},
      {"a line feed in an identifier",
       {{"t", TableBytes({{"A\nB", u"x"}})}},
       {"t"},
       "t: error: entry 1 ('A\\nB') holds a line feed in its identifier, which no source line "
       "can\n"
       "1 error, 0 warnings in 1 file\n",
       1},
      {"a filler byte other than FF",
       {{"t", TableWithFiller('\0')}},
       {"t"},
       "t: warning: the filler byte after the identifiers is 00, not FF\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"the filler byte FF",
       {{"t", TableWithFiller('\xFF')}},
       {"t"},
       "0 errors, 0 warnings in 1 file\n",
       0},
      {"bytes after the last value",
       {{"t", ordered + "xyz"}},
       {"t"},
       "t: warning: 3 bytes after the last value\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"an empty table with a byte after it",
       {{"t", TableBytes({}) + "\n"}},
       {"t"},
       "t: warning: 1 byte after the last value\n"
       "0 errors, 1 warning in 1 file\n",
       0},
      {"the same in folder mode, beside the source",
       {{"strings.eng", Source(u"STR_AB\nx\n$\n")},
        {"bstrings.eng", TableWithFiller('\x01') + "!"}},
       {},
       "bstrings.eng: warning: the filler byte after the identifiers is 01, not FF\n"
       "bstrings.eng: warning: 1 byte after the last value\n"
       "0 errors, 2 warnings in 2 files\n",
       0},
  };
  for (const CheckCase& c : cases)
    ExpectCheck(c);
}

// In folder mode the name decides what a file is, because buildstrings goes by the name too; for a
// file named on the command line its content decides. The same bytes are therefore two errors
// first and a clean table at the end.
TEST(CheckStringsTest, FolderModeReadsEveryListedNameAsASource) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(u"STR_A\r\nA\r\n$\r\n"));
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  // A table copied over a source: buildstrings turns it into an empty table.
  WriteFileBytes(dir.File("strings.eng"), ReadFileBytes(dir.File("bstrings.eng")));
  RunResult run = RunProgram(kChecker, {}, dir.path);
  // 46 43 are the first two letters of the table's FCOL, where a source has its mark. Read as
  // text, the table holds no identifier, so the source now gives 0 entries against 1 in the table
  // beside it, and that intact table counts as stale.
  EXPECT_EQ(run.out,
            "strings.eng:1:1: error: holds a binary string table, not source text; buildstrings "
            "turns it into an empty table\n"
            "strings.eng:1:1: error: first two bytes 46 43 are not the byte-order mark FF FE; "
            "they are skipped\n"
            "strings.eng:1:3: warning: zero character ends the line; the rest of it is ignored\n"
            "strings.eng:1:13: warning: no end line ('$'): the list ends with the text\n"
            "bstrings.eng: warning: stale table: it has 1 entry, strings.eng gives 0 (run "
            "buildstrings)\n"
            "2 errors, 3 warnings in 2 files\n");
  EXPECT_EQ(run.status, 1);
  // Named, the same bytes are a table.
  EXPECT_EQ(RunProgram(kChecker, {"strings.eng"}, dir.path).out,
            "0 errors, 0 warnings in 1 file\n");
}

// Covers entries that match strings.* and are no regular files. They are warnings and not silence,
// since a language would otherwise drop out of the build unnoticed.
TEST(CheckStringsTest, FolderEntriesThatBuildStringsSkips) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(u"STR_A\r\nA\r\n$\r\n"));
  ASSERT_EQ(mkdir(dir.File("strings.old").c_str(), 0755), 0);
  ASSERT_EQ(symlink("missing", dir.File("strings.lnk").c_str()), 0);
  // Opening a FIFO that nobody writes to blocks, so the checker has to learn the kind of the entry
  // before it reads; a mistake here shows as a test that hangs.
  ASSERT_EQ(mkfifo(dir.File("strings.fifo").c_str(), 0644), 0);
  RunResult run = RunProgram(kChecker, {}, dir.path);
  // Entries that are skipped are not counted: the summary says 1 file, which is strings.eng.
  EXPECT_EQ(run.out,
            "strings.fifo: warning: a FIFO, not a file; buildstrings skips it too\n"
            "strings.lnk: warning: a link to nothing; buildstrings skips it too\n"
            "strings.old: warning: a folder, not a file; buildstrings skips it too\n"
            "0 errors, 3 warnings in 1 file\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // Named on the command line, an entry that cannot be read is an I/O error.
  RunResult named = RunProgram(kChecker, {"strings.eng", "strings.lnk"}, dir.path);
  // The readable file is still checked and summed up on standard output, although the run as a
  // whole fails with status 2.
  EXPECT_EQ(named.out, "0 errors, 0 warnings in 1 file\n");
  EXPECT_EQ(named.err, "checkstrings: cannot read 'strings.lnk': No such file or directory\n");
  EXPECT_EQ(named.status, 2);
}

// A table or a reference that is there but cannot be read is not taken for
// a missing one: the read's reason is reported.
TEST(CheckStringsTest, WhatIsThereButCannotBeReadSaysWhy) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.fre"), Source(u"STR_A\r\nA\r\n$\r\n"));
  // A folder under the file's name exists but fails to be read, for every user. Taking away read
  // permission would not do, since root can read such a file all the same.
  ASSERT_EQ(mkdir(dir.File("bstrings.fre").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("strings.eng").c_str(), 0755), 0);
  RunResult listed = RunProgram(kChecker, {}, dir.path);
  // Here the reference is one of the folder's listed entries, so it is skipped with a warning, and
  // the note then says that there is none among the files. The table is a finding of its own, and
  // the run ends with 1.
  EXPECT_EQ(listed.out,
            "strings.eng: warning: a folder, not a file; buildstrings skips it too\n"
            "strings.fre: note: no reference strings.eng among the files, so the languages are "
            "not compared (--reference LANG chooses another)\n"
            "bstrings.fre: error: cannot be read: Is a directory\n"
            "1 error, 1 warning in 1 file\n");
  EXPECT_EQ(listed.status, 1);
  // For a named source the reference is looked up beside it, and failing to read it is an I/O
  // error: it goes to standard error, and its status 2 wins over the 1 of the table's error. The
  // option --tables is needed for the table to be looked at.
  RunResult named = RunProgram(kChecker, {"--tables", "strings.fre"}, dir.path);
  EXPECT_EQ(named.err, "checkstrings: cannot read 'strings.eng': Is a directory\n");
  EXPECT_EQ(named.out, "bstrings.fre: error: cannot be read: Is a directory\n"
                       "1 error, 0 warnings in 1 file\n");
  EXPECT_EQ(named.status, 2);
}

TEST(CheckStringsTest, AFolderIsCheckedAsIfRunInIt) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("lang").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("empty").c_str(), 0755), 0);
  WriteFileBytes(dir.File("lang/strings.eng"), Source(kEnglish));
  WriteFileBytes(dir.File("lang/strings.fre"), Source(kFrench));
  // Built inside lang, as the builder takes the current folder; the French source is changed
  // afterwards, so the table still holds the old HELLO.
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.File("lang")).status, 0);
  WriteFileBytes(dir.File("lang/strings.fre"),
                 Source(u"STR_HELLO\r\nBonjour, %d !\r\nSTR_SCORE\r\n%d points (%5.2f %%)\r\n"
                        u"STR_QUIT\r\nQuitter\r\n$\r\n"));
  ASSERT_EQ(mkdir(dir.File("lang/strings.old").c_str(), 0755), 0);
  // All paths, those inside the messages too, carry the folder as it was given, so they can be
  // opened from where the checker was started. The 4 files are two sources and two tables;
  // strings.old is reported but not counted.
  const std::string findings =
      "lang/strings.fre:2:1: error: placeholders differ from the reference: %d here, %s in "
      "lang/strings.eng\n"
      "lang/strings.eng:3:1: note: reference value here\n"
      "lang/bstrings.fre: warning: stale table: the value of 'HELLO' differs from "
      "lang/strings.fre's (run buildstrings)\n"
      "lang/strings.old: warning: a folder, not a file; buildstrings skips it too\n"
      "1 error, 2 warnings in 4 files\n";
  // Different ways to name the same folder. A trailing slash must not show up in the paths, and
  // files named beside their folder, before or after it, must not be checked again or change the
  // order of the findings.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"lang"}, findings},
      {{"lang/"}, findings},
      {{"lang", "lang/strings.fre", "lang/bstrings.eng"}, findings},  // each file once
      {{"lang/strings.eng", "lang"}, findings},
      {{"--disable", "placeholders", "lang"},
       "lang/bstrings.fre: warning: stale table: the value of 'HELLO' differs from "
       "lang/strings.fre's (run buildstrings)\n"
       "lang/strings.old: warning: a folder, not a file; buildstrings skips it too\n"
       "0 errors, 2 warnings in 4 files\n"},
  };
  for (const auto& c : cases) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "");
    // The status follows from the text: findings has one error, and without the placeholders check
    // only the two warnings are left.
    EXPECT_EQ(run.status, c.out == findings ? 1 : 0);
  }
  // "." is the current folder, as without FILE.
  RunResult here = RunProgram(kChecker, {"."}, dir.File("lang"));
  EXPECT_EQ(here.out, RunProgram(kChecker, {}, dir.File("lang")).out);
  // Equal output alone would also hold if both runs were wrong in the same way. The first 40
  // characters show that real findings were printed and that no ./ was put in front of the name.
  EXPECT_EQ(here.out.compare(0, 40, "strings.fre:2:1: error: placeholders dif"), 0);
  // A folder without source files is an I/O error, as the current one is.
  RunResult empty = RunProgram(kChecker, {"empty"}, dir.path);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "checkstrings: no strings.* files in the folder 'empty'\n");
  // A folder in which there is nothing to check must not pass as a success, so a mistyped folder
  // name cannot turn a build green.
  EXPECT_EQ(empty.status, 2);
}

TEST(CheckStringsTest, EachFileOnceAndOnlyWhatWasAsked) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
  WriteFileBytes(dir.File("strings.fre"),
                 Source(u"STR_HELLO\r\nBonjour, %s !\r\nSTR_HELLO\r\nx\r\n$\r\n"));
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  // The third name leads to the same file through a link, so comparing path texts would not be
  // enough to tell that it was already checked.
  ASSERT_EQ(symlink("strings.fre", dir.File("link.fre").c_str()), 0);
  // Named three times, by three names: checked once, and its table beside it is not counted.
  RunResult run = RunProgram(kChecker, {"strings.fre", "./strings.fre", "link.fre"}, dir.path);
  // Findings use the first of the three names. The table is out of step with nothing but is not
  // counted either, since naming a source does not ask for its table.
  EXPECT_EQ(run.out,
            "strings.fre:3:1: error: duplicate identifier 'HELLO'\n"
            "strings.fre:1:1: note: previous definition here\n"
            "strings.fre:5:1: error: missing identifier 'SCORE'\n"
            "strings.eng:4:1: note: defined here\n"
            "strings.fre:5:1: error: missing identifier 'QUIT'\n"
            "strings.eng:6:1: note: defined here\n"
            "3 errors, 0 warnings in 1 file\n");
  // With --tables the table beside a named source is checked and counted.
  EXPECT_EQ(RunProgram(kChecker, {"--tables", "strings.eng", "bstrings.eng"}, dir.path).out,
            "0 errors, 0 warnings in 2 files\n");
}

// A source in another encoding would give a long list of false findings if it were read as
// UTF-16LE. The rows expect one error for such a file and nothing about its missing identifiers.
TEST(CheckStringsTest, SourcesInTheWrongEncoding) {
  // Pure ASCII, so the same bytes serve with and without the UTF-8 mark, and in the second case
  // the content alone must give the encoding away.
  const std::string utf8 = "; Dravex\r\nSTR_MENU_START\r\nNouvelle partie\r\n$\r\n";
  std::string utf16be = "\xFE\xFF";
  // Source writes little-endian, so the big-endian text is made by hand: the high byte of each
  // unit goes first, matching the mark FE FF above.
  for (char16_t unit : std::u16string(u"STR_MENU_START\r\nNouvelle partie\r\n$\r\n")) {
    utf16be += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit & 0xFF);
  }
  const std::string english = Source(u"STR_MENU_START\r\nNew Game\r\n$\r\n");
  // In the last row it is the reference that cannot be used. The French file is sound and gets a
  // note, worded differently from the one for a reference that is not there, so the summary has a
  // single error.
  const CheckCase cases[] = {
      {"UTF-8 with a mark",
       {{"strings.eng", english}, {"strings.fre", "\xEF\xBB\xBF" + utf8}},
       {},
       "strings.fre:1:1: error: looks like UTF-8 text, not UTF-16LE; buildstrings converts "
       "nothing and keeps its table\n"
       "1 error, 0 warnings in 2 files\n",
       1},
      {"UTF-8 without a mark",
       {{"strings.eng", english}, {"strings.fre", utf8}},
       {},
       "strings.fre:1:1: error: looks like UTF-8 text, not UTF-16LE; buildstrings converts "
       "nothing and keeps its table\n"
       "1 error, 0 warnings in 2 files\n",
       1},
      {"UTF-16BE",
       {{"strings.eng", english}, {"strings.fre", utf16be}},
       {},
       "strings.fre:1:1: error: looks like UTF-16BE text, not UTF-16LE; buildstrings converts "
       "nothing and keeps its table\n"
       "1 error, 0 warnings in 2 files\n",
       1},
      {"the reference in the wrong encoding",
       {{"strings.eng", utf8},
        {"strings.fre", Source(u"STR_MENU_START\r\nNouvelle partie\r\n$\r\n")}},
       {},
       "strings.eng:1:1: error: looks like UTF-8 text, not UTF-16LE; buildstrings converts "
       "nothing and keeps its table\n"
       "strings.fre: note: the reference strings.eng is not UTF-16LE source text, so the "
       "languages are not compared (--reference LANG chooses another)\n"
       "1 error, 0 warnings in 2 files\n",
       1},
  };
  for (const CheckCase& c : cases)
    ExpectCheck(c);
}

TEST(CheckStringsTest, TablesMustBeThereAndCurrent) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), Source(kFrench));
  // Tables are build output: without --tables a missing one is no finding.
  EXPECT_EQ(RunProgram(kChecker, {}, dir.path).out, "0 errors, 0 warnings in 2 files\n");
  RunResult missing = RunProgram(kChecker, {"--tables"}, dir.path);
  // One error for each source, and the files counted are only the two sources, as a missing table
  // is not a file.
  EXPECT_EQ(missing.out,
            "strings.eng: error: no table bstrings.eng beside it (run buildstrings)\n"
            "strings.fre: error: no table bstrings.fre beside it (run buildstrings)\n"
            "2 errors, 0 warnings in 2 files\n");
  EXPECT_EQ(missing.status, 1);
  // The rule can be switched on by its own name as well, and then covers the named source only,
  // not the reference that is read beside it.
  EXPECT_EQ(RunProgram(kChecker, {"--enable", "table-missing", "strings.fre"}, dir.path).out,
            "strings.fre: error: no table bstrings.fre beside it (run buildstrings)\n"
            "1 error, 0 warnings in 1 file\n");
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  EXPECT_EQ(RunProgram(kChecker, {"--tables"}, dir.path).out, "0 errors, 0 warnings in 4 files\n");
  // A stale table is a warning, and an error with --tables.
  WriteFileBytes(dir.File("strings.fre"), Source(u"STR_NEW\r\nneu\r\n" + kFrench));
  const std::string stale =
      "bstrings.fre: %s: stale table: it has 3 entries, strings.fre gives 4 (run buildstrings)\n";
  // NEW is not in the English source and would add a warning of its own; with extra-id off, the
  // finding about the table is the only one left to compare.
  RunResult plain = RunProgram(kChecker, {"--disable", "extra-id"}, dir.path);
  EXPECT_EQ(plain.out,
            "bstrings.fre: warning: stale table: it has 3 entries, strings.fre gives 4 "
            "(run buildstrings)\n0 errors, 1 warning in 4 files\n");
  EXPECT_EQ(plain.status, 0);
  // The same folder and the same finding as just before, so the change from warning to error comes
  // from --tables alone.
  RunResult strict = RunProgram(kChecker, {"--tables", "--disable=extra-id"}, dir.path);
  EXPECT_EQ(strict.out,
            "bstrings.fre: error: stale table: it has 3 entries, strings.fre gives 4 "
            "(run buildstrings)\n1 error, 0 warnings in 4 files\n");
  EXPECT_EQ(strict.status, 1);
}

TEST(CheckStringsTest, ChecksCanBeListedAndSwitched) {
  ScratchDir dir;
  // The folder is empty at this point, so the list must come without any source to check and with
  // status 0.
  RunResult list = RunProgram(kChecker, {"--list-checks"}, dir.path);
  EXPECT_EQ(list.status, 0);
  const std::string first =
      "byte-order-mark       error         the first two bytes are not the byte-order mark FF FE, "
      "or the file is shorter\n";
  // Only the beginning and a few rows are compared, so a rule can be added without touching this
  // test. The line feed in front of the rows searched for below ties each to the start of a line.
  EXPECT_EQ(list.out.substr(0, first.size()), first);
  EXPECT_NE(list.out.find("\nplaceholders          error         printf placeholders differ"),
            std::string::npos);
  // The second column is the default: error, off means that the rule reports errors once it is
  // enabled and is silent until then.
  EXPECT_NE(list.out.find("\ntable-missing         error, off    a source without its table"),
            std::string::npos);
  // The percent-sign rule, written down where the checks are listed.
  EXPECT_NE(list.out.find("\npercent-sign          error         a percent sign not written %% in "
                          "a string with placeholders or %% (the reference's decides); elsewhere "
                          "a % after a digit or before a space (50%, 50 %) is text\n"),
            std::string::npos);

  WriteFileBytes(dir.File("strings.eng"), Source(u"STR_A\nA\\t\nSTR_a\na\n$\n"));
  // The rows cover a list with commas, the option with a space and with an equals sign, and the
  // same rule switched twice. In the second row --werror must not bring back the rule that was
  // disabled.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--disable", "unknown-escape,case-only-id"}, "0 errors, 0 warnings in 1 file\n"},
      {{"--disable", "case-only-id", "--werror"},
       "strings.eng:2:2: error: unknown escape '\\t' is dropped\n1 error, 0 warnings in 1 file\n"},
      // The related note goes with its finding; the last switch of a rule wins.
      {{"--disable=unknown-escape", "--disable", "case-only-id", "--enable", "case-only-id"},
       "strings.eng:3:1: warning: identifier 'a' differs from 'A' only in case; key order holds "
       "them equal, and the table keeps them in file order\n"
       "strings.eng:1:1: note: previous definition here\n"
       "0 errors, 1 warning in 1 file\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunProgram(kChecker, c.args, dir.path).out, c.out);
}

TEST(CheckStringsTest, SameOkAndMaxRatio) {
  ScratchDir dir;
  // The values are chosen by length and likeness: TITLE and BACK are the same in both languages,
  // while OK has 2 units in English and 21 in German.
  WriteFileBytes(
      dir.File("strings.eng"),
      Source(u"STR_TITLE\r\nDravex Online\r\nSTR_OK\r\nOK\r\nSTR_BACK\r\nGo back\r\n$\r\n"));
  WriteFileBytes(dir.File("strings.ger"),
                 Source(u"STR_TITLE\r\nDravex Online\r\nSTR_OK\r\nEinverstanden, weiter\r\n"
                        u"STR_BACK\r\nGo back\r\n$\r\n"));
  // A comment, an empty line, white space around the identifier and a CR LF end: all of these must
  // be skipped or trimmed for TITLE to match.
  WriteFileBytes(dir.File("same-ok.txt"), "# product names\n\n  TITLE \r\n");
  // The last line has no line feed and must still be read, or TITLE would be reported.
  WriteFileBytes(dir.File("as-in-source.txt"), "STR_BACK\nSTR_TITLE");
  // Without the options both equal texts are reported, and the long translation of OK is not,
  // since lengths are compared only when --max-ratio is given.
  EXPECT_EQ(RunProgram(kChecker, {"strings.ger"}, dir.path).out,
            "strings.ger:2:1: warning: translation is the same as strings.eng's text\n"
            "strings.eng:2:1: note: reference value here\n"
            "strings.ger:6:1: warning: translation is the same as strings.eng's text\n"
            "strings.eng:6:1: note: reference value here\n"
            "0 errors, 2 warnings in 1 file\n");
  // 21 units are more than 2 times 2, so OK is reported now. TITLE is excused by the list, and
  // BACK, which is not in it, stays.
  EXPECT_EQ(RunProgram(kChecker, {"--same-ok", "same-ok.txt", "--max-ratio", "2", "strings.ger"},
                       dir.path)
                .out,
            "strings.ger:4:1: warning: translation of 21 units is more than 2 times as long as "
            "strings.eng's 2\n"
            "strings.eng:4:1: note: reference value here\n"
            "strings.ger:6:1: warning: translation is the same as strings.eng's text\n"
            "strings.eng:6:1: note: reference value here\n"
            "0 errors, 2 warnings in 1 file\n");
  // Written with STR_, as in the source file.
  EXPECT_EQ(RunProgram(kChecker, {"--same-ok=as-in-source.txt", "strings.ger"}, dir.path).out,
            "0 errors, 0 warnings in 1 file\n");
  // A wrong option ends with the hint at --help, a file that cannot be read with the system's
  // reason and no hint; both have status 2. Standard output must stay empty, so bad options are
  // refused before the first finding is printed.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } bad[] = {
      {{"--same-ok", "missing.txt"}, "checkstrings: cannot read 'missing.txt': No such file or directory\n"},
      {{"--max-ratio", "0"},
       "checkstrings: --max-ratio needs a number above 0, not '0'\nTry 'checkstrings --help'.\n"},
      {{"--max-ratio=x"},
       "checkstrings: --max-ratio needs a number above 0, not 'x'\nTry 'checkstrings --help'.\n"},
      {{"--format", "xml"},
       "checkstrings: --format takes text, json, sarif or html, not 'xml'\n"
       "Try 'checkstrings --help'.\n"},
      {{"--disable", "bogus"},
       "checkstrings: unknown check 'bogus' (see --list-checks)\nTry 'checkstrings --help'.\n"},
      {{"--enable"}, "checkstrings: --enable needs a check\nTry 'checkstrings --help'.\n"},
  };
  for (const auto& c : bad) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 2);
  }
}

// A folder with findings of every shape: at a place with a related note, at
// the end line, for a whole file, and a note of its own.
void WriteFindingsFolder(const ScratchDir& dir) {
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish + u"STR_LATER\r\nx\r\n"));
  // Has the same two identifiers as the version written after the build. The table and the source
  // then agree in number and differ only in the value of HELLO, which is the stale message the
  // readers expect.
  WriteFileBytes(dir.File("strings.fre"),
                 Source(u"STR_HELLO\r\nBonjour, %d !\r\nSTR_SCORE\r\n\r\n$\r\n"));
  // ASSERT in a helper returns from the helper only. If the build fails, the test that called it
  // goes on with a half-written folder and reports further failures; this first one is the cause.
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  WriteFileBytes(
      dir.File("strings.fre"),
      Source(u"STR_HELLO\r\nSalut, %d !\r\nSTR_SCORE\r\n\r\n$\r\nSTR_\u00E9t\u00E9\r\n"));
  // The four letters that begin a table and nothing else, too short for the header, so the finding
  // is about the whole file and has no line.
  WriteFileBytes(dir.File("bstrings.eng"), "FCOL");
}

// Runs python3 on `script` with the file `name` of `dir` as its argument.
RunResult RunPython(const std::string& script, const ScratchDir& dir, const std::string& name) {
  // The script is passed as text, which makes the file sys.argv[1] and leaves no script in the
  // folder. A Python error ends up in the result's err, which callers compare with the empty
  // string.
  return RunProgram("/usr/bin/env", {"python3", "-c", script, dir.File(name)}, dir.path);
}

TEST(CheckStringsTest, JsonReadsBack) {
  ScratchDir dir;
  WriteFindingsFolder(dir);
  RunResult run = RunProgram(kChecker, {"--format", "json"}, dir.path);
  EXPECT_EQ(run.status, 1);
  // Reading the output with a JSON parser proves that it is well formed, which comparing text
  // could not.
  WriteFileBytes(dir.File("out.json"), run.out);
  // Every finding as one line of its fields, then the summary.
  const std::string script =
      "import json, sys\n"
      "log = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "for f in log['findings']:\n"
      "    place = '%s:%s:%s' % (f['file'], f.get('line', '-'), f.get('column', '-'))\n"
      "    print(place, f['severity'], f['rule'], f['message'])\n"
      "    for r in f['related']:\n"
      "        print('  %s:%d:%d %s' % (r['file'], r['line'], r['column'], r['message']))\n"
      "print(sorted(log['summary'].items()))\n";
  RunResult read = RunPython(script, dir, "out.json");
  EXPECT_EQ(read.err, "");
  // The order is each source followed by its own table. Findings for a whole file show dashes, as
  // they have no line or column. The blank SCORE is reported as blank only and not as lacking its
  // two placeholders too. The summary counts 4 errors, 1 warning and 2 notes.
  EXPECT_EQ(read.out,
            "strings.eng:9:1 note after-end-line 1 identifier line after the end line is not read\n"
            "bstrings.eng:-:- error table-invalid not a valid table: too short for a table header "
            "(4 bytes)\n"
            "strings.fre:2:1 error placeholders placeholders differ from the reference: %d here, "
            "%s in strings.eng\n"
            "  strings.eng:3:1 reference value here\n"
            "strings.fre:4:1 error blank translation is blank; strings.eng's is not\n"
            "  strings.eng:5:1 reference value here\n"
            "strings.fre:5:1 error missing-id missing identifier 'QUIT'\n"
            "  strings.eng:6:1 defined here\n"
            "strings.fre:6:1 note after-end-line 1 identifier line after the end line is not read\n"
            "bstrings.fre:-:- warning table-stale stale table: the value of 'HELLO' differs from "
            "strings.fre's (run buildstrings)\n"
            "[('errors', 4), ('files', 4), ('notes', 2), ('warnings', 1)]\n");
}

TEST(CheckStringsTest, SarifValidatesWithTheMultitool) {
  const std::string multitool = SARIF_MULTITOOL_PATH;
  SKIP_WITHOUT(!multitool.empty(), "the SARIF Multitool (.ci/run installs it with npm)");
  ScratchDir dir;
  WriteFindingsFolder(dir);
  // Adds a finding with angle brackets in the text and a language that lacks two identifiers,
  // which gives two results at the same place.
  WriteFileBytes(dir.File("strings.ita"), Source(u"STR_HELLO\r\n<b>Ciao</b>, %s!\r\n$\r\n"));
  // With --werror the stale table has the level error, while the notes after the end line must
  // keep theirs.
  RunResult run = RunProgram(kChecker, {"--format=sarif", "--werror"}, dir.path);
  EXPECT_EQ(run.status, 1);
  WriteFileBytes(dir.File("out.sarif"), run.out);
  // The validator only judges the form. The script below checks what the results say, and that
  // each ruleIndex leads to the rule named in ruleId.
  EXPECT_EQ(SarifValidationErrors(multitool, dir, "out.sarif"), "");
  // The results as a CI system reads them.
  const std::string results =
      "import json, sys\n"
      "run = json.load(open(sys.argv[1], encoding='utf-8'))['runs'][0]\n"
      "driver = run['tool']['driver']\n"
      "print(driver['name'], driver['version'], len(driver['rules']), run['columnKind'])\n"
      "for r in run['results']:\n"
      "    rule = driver['rules'][r['ruleIndex']]\n"
      "    assert rule['id'] == r['ruleId']\n"
      "    loc = r['locations'][0]['physicalLocation']\n"
      "    region = loc.get('region', {})\n"
      "    print(r['level'], r['ruleId'], loc['artifactLocation']['uri'],\n"
      "          region.get('startLine'), region.get('startColumn'),\n"
      "          [(l['physicalLocation']['artifactLocation']['uri'],\n"
      "            l['physicalLocation']['region']['startLine'], l['message']['text'])\n"
      "           for l in r.get('relatedLocations', [])])\n";
  RunResult read = RunPython(results, dir, "out.sarif");
  EXPECT_EQ(read.err, "");
  // The first line holds the version and the number of rules, 42, so a new version or an added
  // rule has to be entered here. The column kind tells readers that columns count UTF-16 units.
  // None stands where a finding has no region.
  EXPECT_EQ(read.out,
            "checkstrings 0.2.0 42 utf16CodeUnits\n"
            "note after-end-line strings.eng 9 1 []\n"
            "error table-invalid bstrings.eng None None []\n"
            "error placeholders strings.fre 2 1 [('strings.eng', 3, 'reference value here')]\n"
            "error blank strings.fre 4 1 [('strings.eng', 5, 'reference value here')]\n"
            "error missing-id strings.fre 5 1 [('strings.eng', 6, 'defined here')]\n"
            "note after-end-line strings.fre 6 1 []\n"
            "error table-stale bstrings.fre None None []\n"
            "error markup strings.ita 2 1 [('strings.eng', 3, 'reference value here')]\n"
            "error missing-id strings.ita 3 1 [('strings.eng', 4, 'defined here')]\n"
            "error missing-id strings.ita 3 1 [('strings.eng', 6, 'defined here')]\n");
}

// Copies the five source files of `from` into `dir`.
void CopySources(const std::string& from, const ScratchDir& dir) {
  // The languages are listed here and not taken from the folder, so other files in it are left out
  // and the counts of 5 and 10 files stay fixed.
  for (const char* language : {"eng", "fre", "ger", "ita", "spa"}) {
    const std::string name = "strings."s + language;
    WriteFileBytes(dir.File(name), ReadFileBytes(from + "/" + name));
  }
}

TEST(CheckStringsTest, TheRealisticStringsCheckClean) {
  ScratchDir dir;
  CopySources(kFixtures + "/realistic", dir);
  // With --werror even a single warning would fail, so this holds the checks to giving no false
  // alarm on larger texts.
  RunResult before = RunProgram(kChecker, {"--werror"}, dir.path);
  EXPECT_EQ(before.out, "0 errors, 0 warnings in 5 files\n");
  EXPECT_EQ(before.status, 0);
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  // With --tables a missing or stale table would be an error, so this also shows that freshly
  // built tables match their sources.
  RunResult after = RunProgram(kChecker, {"--werror", "--tables"}, dir.path);
  EXPECT_EQ(after.out, "0 errors, 0 warnings in 10 files\n");
  EXPECT_EQ(after.status, 0);
}

TEST(CheckStringsTest, FindsWhatPofilterFindsOnThePlantedFaults) {
  SKIP_WITHOUT(PathExists("/usr/bin/pofilter"), "pofilter (Debian: translate-toolkit)");
  ScratchDir dir;
  // The checker is passed by path, since the script would otherwise look for a build folder beside
  // itself.
  RunResult run =
      RunProgram(kCompareScript, {"--checkstrings", kChecker, kFixtures + "/planted"}, dir.path);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0) << run.out;
  // The README shows the same table, line for line.
  const std::string readme = ReadFileBytes(kReadme);
  size_t rows = 0;
  for (size_t at = run.out.find("\n| "); at != std::string::npos;
       at = run.out.find("\n| ", at + 1)) {
    // The row is cut with the line feed before it and the one after it, so it is found in the
    // README only as a whole line. The next search starts one further on and can use the closing
    // line feed as the start of the next row.
    const std::string row = run.out.substr(at, run.out.find('\n', at + 1) - at + 1);
    if (row.find(" / ") == std::string::npos)
      continue;  // not a row of the summary table
    ++rows;
    EXPECT_NE(readme.find(row), std::string::npos) << "not in the README:" << row;
  }
  // Without this count the loop would also pass when it found no row at all, for instance after a
  // change in the table's format.
  EXPECT_EQ(rows, 14u);  // the header and the thirteen checks
  EXPECT_NE(run.out.find("\ncheckstrings finds every planted fault, so every one that pofilter "
                         "finds, and nothing else.\n"),
            std::string::npos)
      << run.out;
}

// Here the script is started without the option that names the checker, so it has to find the
// program by the layout of the tree.
TEST(CheckStringsTest, TheComparisonRunsAsTheReadmeShowsIt) {
  SKIP_WITHOUT(PathExists("/usr/bin/pofilter"), "pofilter (Debian: translate-toolkit)");
  // A tree laid out as the project's: the script in check/, the build in build/.
  ScratchDir tree;
  ASSERT_EQ(mkdir(tree.File("check").c_str(), 0755), 0);
  WriteFileBytes(tree.File("check/compare_pofilter.py"), ReadFileBytes(kCompareScript));
  // Writing the bytes does not carry over the right to execute, and the script is started
  // directly, not through python3.
  ASSERT_EQ(chmod(tree.File("check/compare_pofilter.py").c_str(), 0755), 0);
  const std::vector<std::string> args = {kFixtures + "/planted"};
  // Has to run before build/ is made below, because it tests the message for a tree that was not
  // built yet.
  RunResult unbuilt = RunProgram(tree.File("check/compare_pofilter.py"), args, tree.path);
  EXPECT_EQ(unbuilt.out, "");
  EXPECT_EQ(unbuilt.err, "compare_pofilter.py: no checkstrings program at " +
                             tree.File("build/checkstrings") +
                             " (build it first, or name one with --checkstrings PATH)\n");
  EXPECT_EQ(unbuilt.status, 2);

  ASSERT_EQ(mkdir(tree.File("build").c_str(), 0755), 0);
  // A link is enough to stand for the built program, and it is what lets the following run
  // succeed.
  ASSERT_EQ(symlink(kChecker.c_str(), tree.File("build/checkstrings").c_str()), 0);
  RunResult built = RunProgram(tree.File("check/compare_pofilter.py"), args, tree.path);
  EXPECT_EQ(built.err, "");
  EXPECT_EQ(built.status, 0);
  // Finding the program by layout and naming it must lead to the same report, so the text need not
  // be repeated here.
  EXPECT_EQ(built.out,
            RunProgram(kCompareScript, {"--checkstrings", kChecker, args[0]}, tree.path).out);

  RunOptions noPofilter;
  // PATH is set to a folder that holds only the link to the checker, so pofilter is not found even
  // though it is installed on this machine.
  noPofilter.env = {"PATH=" + tree.File("build")};
  RunResult missing =
      RunProgram(tree.File("check/compare_pofilter.py"), args, tree.path, noPofilter);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "compare_pofilter.py: pofilter is not installed (Debian: translate-toolkit)\n");
  EXPECT_EQ(missing.status, 2);

  // Without a folder to compare, the script prints its usage and ends with 2, the same status as
  // for a missing program.
  RunResult usage = RunProgram(tree.File("check/compare_pofilter.py"), {}, tree.path);
  EXPECT_EQ(usage.err, "usage: check/compare_pofilter.py [--checkstrings PATH] FOLDER\n");
  EXPECT_EQ(usage.status, 2);
}

// The job of the README's "In CI" block after its build line, one line of shell each.
std::string ReadmeCiJob() {
  const std::string readme = ReadFileBytes(kReadme);
  // Must be the README's line to the letter, with its four spaces. A change of that command in the
  // README has to be made here as well, or the job is not found.
  const std::string build =
      "    cmake -S . -B build && cmake --build build -j \"$(scripts/jobs.sh)\" --target buildstrings "
      "checkstrings\n";
  // The search starts at the heading, so the same command in an earlier section is passed over.
  // Without the heading the inner search gives npos, the outer one then finds nothing, and the
  // result is empty, which the test refuses.
  const size_t start = readme.find(build, readme.find("### In CI"));
  if (start == std::string::npos)
    return "";
  std::string job;
  // Goes on as long as lines are indented by four spaces, so the job ends at the first line that
  // is not part of the block.
  for (size_t at = start + build.size(); readme.compare(at, 4, "    ") == 0;) {
    const size_t end = readme.find('\n', at);
    // Drops the four spaces and keeps the line feed: for a line of four spaces and ls, end is at +
    // 6, and the 3 characters taken are ls and its line feed.
    job += readme.substr(at + 4, end + 1 - at - 4);
    at = end + 1;
  }
  return job;
}

TEST(CheckStringsTest, TheReadmesCiJobRunsAsWritten) {
  const std::string job = ReadmeCiJob();
  ASSERT_NE(job, "");
  // A clone's samples, and the two programs where the build line puts them.
  ScratchDir clone;
  ASSERT_EQ(mkdir(clone.File("examples").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(clone.File("build").c_str(), 0755), 0);
  for (const char* language : {"eng", "fre", "ger", "ita", "spa"}) {
    const std::string name = "strings."s + language;
    WriteFileBytes(clone.File("examples/" + name), ReadFileBytes(kExamples + "/" + name));
  }
  // The build line was left out of the job, so the programs have to be where it would have put
  // them.
  ASSERT_EQ(symlink(kBuilder.c_str(), clone.File("build/buildstrings").c_str()), 0);
  ASSERT_EQ(symlink(kChecker.c_str(), clone.File("build/checkstrings").c_str()), 0);

  // The whole job goes to one shell, so what a line sets is still there for the next one. It is
  // /bin/sh, so the block in the README must not depend on another shell.
  RunResult clean = RunProgram("/bin/sh", {"-c", job}, clone.path);
  // Just one text report, although the job also writes a SARIF log; that one goes to a file and
  // must not appear here. 10 files means that the tables were built before the check.
  EXPECT_EQ(clean.out,
            "examples/strings.eng:34:1: note: 1 identifier line after the end line is not read\n"
            "0 errors, 0 warnings in 10 files\n");
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.status, 0);
  // Nothing but the tables beside the sources and the log in build/.
  EXPECT_EQ(ListDir(clone.File("examples")),
            (std::vector<std::string>{"bstrings.eng", "bstrings.fre", "bstrings.ger",
                                      "bstrings.ita", "bstrings.spa", "strings.eng", "strings.fre",
                                      "strings.ger", "strings.ita", "strings.spa"}));
  EXPECT_EQ(ListDir(clone.File("build")),
            (std::vector<std::string>{"buildstrings", "checkstrings", "checkstrings.sarif"}));
  const std::string sarif = ReadFileBytes(clone.File("build/checkstrings.sarif"));
  EXPECT_NE(sarif.find("\"version\": \"2.1.0\""), std::string::npos) << sarif.substr(0, 200);

  // A fault fails the job, after both reports.
  WriteFileBytes(clone.File("examples/strings.fre"),
                 Source(u"STR_MENU_START\r\nNouvelle partie %s\r\n$\r\n"));
  // The English MENU_START has no placeholder, so the %s added to the French one is an error at
  // its value line, and the job must pass on the checker's status 1.
  RunResult failing = RunProgram("/bin/sh", {"-c", job}, clone.path);
  EXPECT_EQ(failing.status, 1);
  EXPECT_NE(failing.out.find("examples/strings.fre:2:1: error: placeholders differ"),
            std::string::npos)
      << failing.out;
  EXPECT_NE(ReadFileBytes(clone.File("build/checkstrings.sarif")).find("\"placeholders\""),
            std::string::npos);
}

// Entries that the dump must write with care, as a source file.
const std::u16string kTricky =
    u"STR_A\r\nends in CR\r\nSTR_A\nno CR\nSTR_a\n\\\\\n\r\\\nSTR_\n\nSTR_$\n$ is text\n"
    u"STR_STR_X\nSTR_Y\nSTR_back\\slash\r\n\\r\\n\r\nSTR_\u00E9\u00FF\n\u20AC\xD800\n"
    u"STR_mid\rCR\nx\ry\nSTR_cr\r\n\r\r\\\r\n";

// The dump has to be a source from which the builder makes the same table, byte for byte. kTricky
// supplies what is hard to write back: carriage returns inside and at the end of names and values,
// backslashes, an empty identifier, one that is a dollar sign, and an unpaired surrogate.
TEST(CheckStringsTest, DumpRoundTripsThroughBuildStrings) {
  // Many identifiers equal in key order, which the sort may reorder among themselves.
  std::u16string source = kTricky;
  // Adds forty entries, key and KEY in turn, which key order holds equal. Their values differ, so
  // any change in their order between the two builds changes the table. The values run from A to
  // h; the one for i = 27 is a lone backslash.
  for (int i = 0; i < 40; ++i)
    source += (i % 2 ? u"STR_KEY\n" : u"STR_key\n") +
              std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\n";
  // kTricky has no end line of its own, so that entries can be added after it; the list is closed
  // here.
  source += u"$\n";
  ScratchDir first;
  WriteFileBytes(first.File("strings.eng"), Source(source));
  ASSERT_EQ(RunProgram(kBuilder, {}, first.path).status, 0);
  const std::string table = ReadFileBytes(first.File("bstrings.eng"));
  RunResult dump = RunProgram(kChecker, {"--dump", "bstrings.eng"}, first.path);
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "");

  ScratchDir second;
  // Written as it came, without Source: the dump already is a complete source file, and a second
  // mark would spoil it.
  WriteFileBytes(second.File("strings.eng"), dump.out);
  RunResult build = RunProgram(kBuilder, {}, second.path);
  // The first source has odd escapes on purpose, but the dump must not: the builder has to accept
  // it without these complaints.
  EXPECT_EQ(build.out.find("Unknown escape"), std::string::npos);
  EXPECT_EQ(build.out.find("Missing end line"), std::string::npos);
  // The dump may differ from the source first written, since several spellings give the same
  // table; the tables are what must be equal.
  EXPECT_EQ(ReadFileBytes(second.File("bstrings.eng")), table);
  // Dumping the rebuilt table gives the same source again.
  EXPECT_EQ(RunProgram(kChecker, {"--dump", "bstrings.eng"}, second.path).out, dump.out);
}

TEST(CheckStringsTest, DumpRefusesWhatNoSourceGives) {
  ScratchDir dir;
  WriteFileBytes(dir.File("lf"), TableBytes({{"A\nB", u"x"}}));
  WriteFileBytes(dir.File("bad"), "FCOL\x05");
  // Errors go to standard error here, unlike a check's findings, because standard output is the
  // dump itself and is likely to be sent to a file. Status 1 means a table that cannot be dumped,
  // 2 a file that cannot be read.
  const struct {
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {{"--dump", "lf"},
       "lf: error: entry 1 ('A\\nB') holds a line feed in its identifier, which no source line "
       "can\n",
       1},
      {{"--dump", "bad"},
       "bad: error: not a valid table: too short for a table header (5 bytes)\n",
       1},
      {{"--dump", "missing"}, "checkstrings: cannot read 'missing': No such file or directory\n", 2},
  };
  for (const auto& c : cases) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// The README's second example runs on tests/check/fixtures/readme/ (a
// changed strings.eng beside its older table, and a new strings.fre), and
// shows what checkstrings prints there, line for line.
TEST(CheckStringsTest, TheReadmesExampleIsWhatItPrints) {
  ScratchDir dir;
  for (const char* name : {"strings.eng", "strings.fre", "bstrings.eng"})
    WriteFileBytes(dir.File(name), ReadFileBytes(kFixtures + "/readme/" + name));
  // Run without arguments in a folder with the fixture's three files only, so the output has the
  // short names that the README shows.
  RunResult run = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(run.status, 1);
  std::string block;
  size_t start = 0;
  // Indents each line by four spaces, as the README's block has it. The loop relies on the output
  // ending in a line feed, since it moves on by finding the next one.
  while (start < run.out.size()) {
    const size_t end = run.out.find('\n', start);
    block += "    " + run.out.substr(start, end - start + 1);
    start = end + 1;
  }
  // The block is searched for together with the echo of the exit status that follows it, so the
  // status in the README is compared too and not only the findings.
  EXPECT_NE(ReadFileBytes(kReadme).find(block + "    $ echo $?\n    1\n"), std::string::npos)
      << "not in the README:\n" << block;
}

TEST(CheckStringsTest, CommandLine) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
  // A mistake in the options gets the hint at --help, a file that is not there does not. Standard
  // output is not compared, as a run can still report on the files that it could read.
  const struct {
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {{"--bogus"}, "checkstrings: unknown option '--bogus'\nTry 'checkstrings --help'.\n", 2},
      {{"--reference"},
       "checkstrings: --reference needs a language\nTry 'checkstrings --help'.\n",
       2},
      {{"--dump", "a", "b"},
       "checkstrings: --dump takes one table and no other file\nTry 'checkstrings --help'.\n",
       2},
      {{"--reference", "ita"}, "checkstrings: no reference file 'strings.ita'\n", 2},
      {{"strings.eng", "missing"}, "checkstrings: cannot read 'missing': No such file or directory\n", 2},
  };
  for (const auto& c : cases) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
  RunResult help = RunProgram(kChecker, {"--help"}, dir.path);
  EXPECT_EQ(help.status, 0);
  // Compares the first 43 characters, the usage line and the start of the text after it, so the
  // options can be described anew without a change here.
  EXPECT_EQ(help.out.compare(0, 43, "Usage: checkstrings [options] [FILE...]\nChe"), 0);
  RunResult version = RunProgram(kChecker, {"--version"}, dir.path);
  // The same version is expected in the SARIF output above, so both tests change together.
  EXPECT_EQ(version.out, "checkstrings 0.2.0\n");
  EXPECT_EQ(version.status, 0);

  // A second folder, because the first one has held strings.eng since the start of the test. The
  // message speaks of the current folder here, where a folder that was named is quoted by its
  // name.
  ScratchDir empty;
  RunResult none = RunProgram(kChecker, {}, empty.path);
  EXPECT_EQ(none.err, "checkstrings: no strings.* files in the current folder\n");
  EXPECT_EQ(none.status, 2);
}

}  // namespace
