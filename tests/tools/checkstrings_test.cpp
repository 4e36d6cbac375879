// End to end: the built checkstrings run on small fixture folders, one per
// kind of finding; diagnostic lines and exit codes compared exactly.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "table/entry.h"
#include "table_bytes.h"
#include "test_util.h"

using namespace std::string_literals;

namespace {

const std::string kChecker = CHECKSTRINGS_PATH;
const std::string kBuilder = BUILDSTRINGS_PATH;
const std::string kExamples = EXAMPLES_DIR;

using Files = std::vector<std::pair<std::string, std::string>>;

struct CheckCase {
  const char* name;
  Files files;
  std::vector<std::string> args;
  std::string out;
  int status;
};

// Runs the checker on the case's fixture folder.
void ExpectCheck(const CheckCase& c) {
  SCOPED_TRACE(c.name);
  ScratchDir dir;
  for (const auto& file : c.files)
    WriteFileBytes(dir.File(file.first), file.second);
  RunResult run = RunProgram(kChecker, c.args, dir.path);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, c.status);
}

std::string Source(const std::u16string& text) {
  return SourceFileBytes(text);
}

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
       "strings.eng:5:1: warning: identifier 'menu' differs from 'Menu' only in case; their "
       "order in the table is not defined\n"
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
       "strings.eng:3:1: error: identifier 'a' differs from 'A' only in case; their order in "
       "the table is not defined\n"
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

const std::u16string kFrench =
    u"; French\r\nSTR_HELLO\r\nBonjour, %s !\r\nSTR_SCORE\r\n%d points (%.1f %%)\r\n"
    u"STR_QUIT\r\nQuitter\r\n$\r\n";

TEST(CheckStringsTest, LanguagesAgainstTheReference) {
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
         Source(u"STR_HELLO\n\u00A1Hola, %s!\nSTR_SCORE\n%d puntos (%.1f %%)\nSTR_QUIT\nSalir\n$\n")}},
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

TEST(CheckStringsTest, TablesBesideTheirSources) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), Source(kFrench));
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  RunResult fresh = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(fresh.out, "0 errors, 0 warnings in 4 files\n");
  EXPECT_EQ(fresh.status, 0);

  // The French text changes after the build, the English table is cut short.
  WriteFileBytes(dir.File("strings.fre"),
                 Source(u"STR_HELLO\r\nSalut, %s !\r\nSTR_SCORE\r\n%d points (%.1f %%)\r\n"
                        u"STR_QUIT\r\nQuitter\r\n$\r\n"));
  const std::string english = ReadFileBytes(dir.File("bstrings.eng"));
  WriteFileBytes(dir.File("bstrings.eng"), english.substr(0, english.size() - 1));
  RunResult stale = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(stale.out,
            "bstrings.eng: error: not a valid table: entry 2: value has no terminator\n"
            "bstrings.fre: warning: stale table: the value of 'HELLO' differs from strings.fre's "
            "(run buildstrings)\n"
            "1 error, 1 warning in 4 files\n");
  EXPECT_EQ(stale.status, 1);

  // Tables given by name, told from sources by their content.
  WriteFileBytes(dir.File("strings.fre"), Source(u"STR_NEW\r\nneu\r\n" + kFrench));
  WriteFileBytes(dir.File("bld"), english);
  WriteFileBytes(dir.File("ld"), Source(u"STR_NOT_ITS_SOURCE\n"));
  RunResult named = RunProgram(kChecker, {"bstrings.fre", "bld"}, dir.path);
  EXPECT_EQ(named.out,
            "bstrings.fre: warning: stale table: it has 3 entries, strings.fre gives 4 (run "
            "buildstrings)\n"
            "0 errors, 1 warning in 2 files\n");
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(RunProgram(kChecker, {"--werror", "bstrings.fre"}, dir.path).status, 1);
  // A table given with its source is checked once.
  RunResult both = RunProgram(kChecker, {"strings.fre", "bstrings.fre"}, dir.path);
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
  const std::string clean =
      "strings.eng:34:1: note: 1 identifier line after the end line is not read\n";
  RunResult before = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(before.out, clean + "0 errors, 0 warnings in 5 files\n");
  EXPECT_EQ(before.status, 0);
  ASSERT_EQ(RunProgram(kBuilder, {}, dir.path).status, 0);
  RunResult after = RunProgram(kChecker, {"--werror"}, dir.path);
  EXPECT_EQ(after.out, clean + "0 errors, 0 warnings in 10 files\n");
  EXPECT_EQ(after.status, 0);
}

// Entries that the dump must write with care, as a source file.
const std::u16string kTricky =
    u"STR_A\r\nends in CR\r\nSTR_A\nno CR\nSTR_a\n\\\\\n\r\\\nSTR_\n\nSTR_$\n$ is text\n"
    u"STR_STR_X\nSTR_Y\nSTR_back\\slash\r\n\\r\\n\r\nSTR_\u00E9\u00FF\n\u20AC\xD800\n"
    u"STR_mid\rCR\nx\ry\nSTR_cr\r\n\r\r\\\r\n";

TEST(CheckStringsTest, DumpRoundTripsThroughBuildStrings) {
  // Many identifiers equal in key order, which the sort may reorder among themselves.
  std::u16string source = kTricky;
  for (int i = 0; i < 40; ++i)
    source += (i % 2 ? u"STR_KEY\n" : u"STR_key\n") +
              std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\n";
  source += u"$\n";
  ScratchDir first;
  WriteFileBytes(first.File("strings.eng"), Source(source));
  ASSERT_EQ(RunProgram(kBuilder, {}, first.path).status, 0);
  const std::string table = ReadFileBytes(first.File("bstrings.eng"));
  RunResult dump = RunProgram(kChecker, {"--dump", "bstrings.eng"}, first.path);
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "");

  ScratchDir second;
  WriteFileBytes(second.File("strings.eng"), dump.out);
  RunResult build = RunProgram(kBuilder, {}, second.path);
  EXPECT_EQ(build.out.find("Unknown escape"), std::string::npos);
  EXPECT_EQ(build.out.find("Missing end line"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(second.File("bstrings.eng")), table);
  // Dumping the rebuilt table gives the same source again.
  EXPECT_EQ(RunProgram(kChecker, {"--dump", "bstrings.eng"}, second.path).out, dump.out);
}

TEST(CheckStringsTest, DumpRefusesWhatNoSourceGives) {
  ScratchDir dir;
  WriteFileBytes(dir.File("lf"), TableBytes({{"A\nB", u"x"}}));
  WriteFileBytes(dir.File("bad"), "FCOL\x05");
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
      {{"--dump", "missing"}, "checkstrings: cannot read 'missing'\n", 2},
  };
  for (const auto& c : cases) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST(CheckStringsTest, CommandLine) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), Source(kEnglish));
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
      {{"strings.eng", "missing"}, "checkstrings: cannot read 'missing'\n", 2},
  };
  for (const auto& c : cases) {
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
  RunResult help = RunProgram(kChecker, {"--help"}, dir.path);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.compare(0, 43, "Usage: checkstrings [options] [FILE...]\nChe"), 0);
  RunResult version = RunProgram(kChecker, {"--version"}, dir.path);
  EXPECT_EQ(version.out, "checkstrings 0.2.0\n");
  EXPECT_EQ(version.status, 0);

  ScratchDir empty;
  RunResult none = RunProgram(kChecker, {}, empty.path);
  EXPECT_EQ(none.err, "checkstrings: no strings.* files in the current folder\n");
  EXPECT_EQ(none.status, 2);
}

}  // namespace
