// The state file: its exact bytes, every malformed line at its place, a
// missing file, and two branches' files merged by the real git.
#include "state/translation_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "required_tool.h"
#include "source/utf8.h"
#include "test_util.h"

using namespace std::string_literals;

namespace {

const std::string kHeader =
    "# Translation state: the reference text that each translation was made for,\n"
    "# one record a line: LANGUAGE IDENTIFIER \"TEXT\". importstrings writes it,\n"
    "# checkstrings and exportstrings read it. A blank line follows each record so\n"
    "# that git merges two branches' changes to neighbouring records cleanly.\n"
    "\n";

TranslationState StateOf(std::initializer_list<std::pair<StateKey, std::string>> records) {
  TranslationState state;
  for (const auto& record : records)
    state.records.insert(record);
  return state;
}

std::string Errors(const DiagnosticList& errors) {
  std::string text;
  for (const Diagnostic& error : errors)
    text += FormatDiagnostic(error);
  return text;
}

TEST(TranslationStateTest, WritesOneRecordALineInOrderWithEveryTextQuotedSafely) {
  // Records come out by language, then by identifier in byte order, not in the order given here.
  // Texts are quoted throughout, identifiers only where the bare form would not do: empty, with a
  // leading #, with a blank, or with a byte that is not UTF-8. The accented CAF identifier stays
  // bare because its bytes are valid UTF-8, while the lone E9 is written as \xE9.
  const TranslationState state = StateOf({
      {{"ger", "MENU_QUIT"}, "Beenden"},
      {{"fre", "MENU_QUIT"}, "Quit"},
      {{"fre", "AIDE "}, "Help \"me\"\n\\now"},
      {{"fre", ""}, ""},
      {{"fre", "#HASH"}, "tab\there, cr\r, bell\x07, del\x7F"},
      {{"fre", "CAF\xC3\x89"}, "caf\xC3\xA9 \xF0\x9F\x8E\xAE"},
      {{"fre", "BAD\xFF"}, "lone \xE9 byte"},
  });
  EXPECT_EQ(FormatState(state),
            kHeader +
                "fre \"\" \"\"\n\n"
                "fre \"#HASH\" \"tab\\there, cr\\r, bell\\x07, del\\x7F\"\n\n"
                "fre \"AIDE \" \"Help \\\"me\\\"\\n\\\\now\"\n\n"
                "fre \"BAD\\xFF\" \"lone \\xE9 byte\"\n\n"
                "fre CAF\xC3\x89 \"caf\xC3\xA9 \xF0\x9F\x8E\xAE\"\n\n"
                "fre MENU_QUIT \"Quit\"\n\n"
                "ger MENU_QUIT \"Beenden\"\n\n");
  TranslationState read;
  DiagnosticList errors;
  ASSERT_TRUE(ParseState(FormatState(state), "translation-state.txt", read, errors))
      << Errors(errors);
  EXPECT_EQ(read.records, state.records);
  EXPECT_EQ(FormatState(TranslationState()), kHeader);
}

TEST(TranslationStateTest, EveryByteAndPairOfBytesReadsBackAsItWasWritten) {
  // Every byte in identifiers and texts, and every pair of the bytes that
  // the escapes and the field syntax care about, alone and inside text.
  TranslationState state;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    RecordText(state, "fre", one, one);
    RecordText(state, "ger", "a" + one + "z", "a" + one + "z");
  }
  // Eleven bytes give 121 pairs. C3 before A9 or 80 forms a character, while in the other pairs
  // these bytes are not UTF-8 and must be escaped.
  const std::string special = "\"\\ \t\r\n#x\xC3\xA9\x80";
  for (char first : special)
    for (char second : special) {
      const std::string pair = std::string(1, first) + second;
      // The added backslash ends the text right before the closing quote, where an unescaped one
      // would hide that quote.
      RecordText(state, "ita", pair, pair + "\\");
    }
  const std::string bytes = FormatState(state);
  size_t at = 0;
  char32_t c;
  // DecodeUtf8 moves `at` past each character it takes, so the loop ends only once the whole
  // output has proved to be UTF-8, even though some records hold bytes that are not.
  while (at < bytes.size())
    ASSERT_TRUE(DecodeUtf8(bytes, at, c)) << "not UTF-8 at byte " << at;
  TranslationState read;
  DiagnosticList errors;
  ASSERT_TRUE(ParseState(bytes, "translation-state.txt", read, errors)) << Errors(errors);
  EXPECT_EQ(read.records, state.records);
  EXPECT_EQ(FormatState(read), bytes);
}

TEST(TranslationStateTest, ReadsWhatPeopleAndEditorsWrite) {
  // A byte-order mark, CR LF line ends, comments, blank lines, runs of
  // spaces and tabs, and fields left unquoted that need no quotes.
  const std::string bytes =
      "\xEF\xBB\xBF# made by hand\r\n"
      "\r\n"
      "  fre \t MENU_QUIT   \"Quit\"  \r\n"
      "   # an indented comment\n"
      "ita MENU_QUIT Esci\n"
      "spa \"MENU_START\" \"Nueva \\x41\"";
  TranslationState state;
  DiagnosticList errors;
  ASSERT_TRUE(ParseState(bytes, "translation-state.txt", state, errors)) << Errors(errors);
  // The last record has no line feed and still counts, \x41 reads as A, and the text Esci is
  // accepted without the quotes that FormatState puts around a text.
  EXPECT_EQ(state.records, StateOf({{{"fre", "MENU_QUIT"}, "Quit"},
                                    {{"ita", "MENU_QUIT"}, "Esci"},
                                    {{"spa", "MENU_START"}, "Nueva A"}})
                               .records);
}

TEST(TranslationStateTest, EachMalformedLineIsAnErrorAtItsPlace) {
  struct Case {
    const char* name;
    std::string line;
    std::string error;  // after "translation-state.txt:2:"
  };
  // Columns count characters from 1. A missing field is reported one past the line's end ("fre"
  // gives 4), an unclosed field at its opening quote, and a bad escape at its backslash. In the
  // "column in characters" case four letters take two bytes each, so x is at column 15 although it
  // is the 19th byte.
  const Case cases[] = {
      {"one field", "fre", "4: error: the record ends before an identifier (a record is "
                           "LANGUAGE IDENTIFIER \"TEXT\")"},
      {"two fields", "fre MENU_QUIT", "14: error: the record ends before the quoted reference "
                                      "text (a record is LANGUAGE IDENTIFIER \"TEXT\")"},
      {"four fields", "fre MENU_QUIT \"Quit\" \"Quitter\"",
       "22: error: text after the record's three fields"},
      {"no closing quote", "fre MENU_QUIT \"Quit",
       "15: error: the quoted field has no closing quote"},
      {"text after the quote", "fre MENU_QUIT \"Quit\"x",
       "21: error: a space must follow the closing quote"},
      {"unknown escape", "fre MENU_QUIT \"Qu\\it\"",
       "18: error: unknown escape '\\i' (\\\\, \\\", \\n, \\r, \\t and \\xHH are known)"},
      {"short hex escape", "fre MENU_QUIT \"\\x4\"",
       "16: error: unknown escape '\\x' (\\\\, \\\", \\n, \\r, \\t and \\xHH are known)"},
      {"backslash at the end", "fre MENU_QUIT \"Quit\\",
       "20: error: a backslash at the end of the line"},
      {"quote inside a bare field", "fre MENU\"QUIT \"Quit\"",
       "9: error: a quote inside a field; put the field in quotes and escape it"},
      {"backslash inside a bare field", "fre MENU\\QUIT \"Quit\"",
       "9: error: a backslash inside a field; put the field in quotes and escape it"},
      {"empty language", "\"\" MENU_QUIT \"Quit\"", "1: error: the language is empty"},
      {"Latin-1, not UTF-8", "fre MENU_QUIT \"Caf\xE9\"", "19: error: not UTF-8 text"},
      {"column in characters", "fre \xC3\x89T\xC3\x89 \"\xC3\xA9t\xC3\xA9\" x",
       "15: error: text after the record's three fields"},
      {"a conflict marker", "<<<<<<< HEAD",
       "1: error: a merge conflict marker: resolve the conflict, keeping one record of each "
       "language and identifier"},
      {"a second record", "fre MENU_START \"New\"",
       "1: error: a second record of fre MENU_START; the first is on line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranslationState state;
    DiagnosticList errors;
    // The bad line sits between two good ones and must give exactly one error, so an unclosed
    // quote must not swallow the line after it.
    EXPECT_FALSE(ParseState("fre MENU_START \"New Game\"\n" + c.line + "\nfre OK \"Ok\"\n",
                            "translation-state.txt", state, errors));
    EXPECT_EQ(Errors(errors), "translation-state.txt:2:" + c.error + "\n");
  }
  // Every malformed line is reported, not only the first.
  TranslationState state;
  DiagnosticList errors;
  EXPECT_FALSE(ParseState("x\n\nfre A \"a\"\ny\n", "s.txt", state, errors));
  EXPECT_EQ(Errors(errors),
            "s.txt:1:2: error: the record ends before an identifier (a record is LANGUAGE "
            "IDENTIFIER \"TEXT\")\n"
            "s.txt:4:2: error: the record ends before an identifier (a record is LANGUAGE "
            "IDENTIFIER \"TEXT\")\n");
}

TEST(TranslationStateTest, AMissingFileHoldsNoRecordAndAnUnreadableOneIsAnError) {
  ScratchDir dir;
  // The state starts with a record to prove that reading a missing file empties it and still
  // counts as success.
  TranslationState state = StateOf({{{"fre", "A"}, "a"}});
  DiagnosticList errors;
  EXPECT_TRUE(ReadStateFile(StateFileIn(dir.path), state, errors));
  EXPECT_TRUE(state.records.empty());
  EXPECT_TRUE(errors.empty());

  // A folder under the state file's name exists but cannot be read as a file, so this must be an
  // error and not pass as a missing file.
  ASSERT_EQ(mkdir(dir.File(kStateFileName).c_str(), 0755), 0);
  // The closing slash must not change the result: the message below has to carry the same path
  // that dir.File gives.
  EXPECT_FALSE(ReadStateFile(StateFileIn(dir.path + "/"), state, errors));
  EXPECT_EQ(Errors(errors), dir.File(kStateFileName) + ": error: cannot read it: Is a directory\n");
  std::string error;
  EXPECT_FALSE(WriteStateFile(dir.File(kStateFileName), state, error));
  // The failed write must leave nothing beside the folder, such as a half-written file.
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{kStateFileName});
}

TEST(TranslationStateTest, WritesInOneStepAndReadsBack) {
  ScratchDir dir;
  const TranslationState state = StateOf({{{"fre", "QUIT"}, "Quit"}, {{"ger", "QUIT"}, "Quit"}});
  std::string error;
  ASSERT_TRUE(WriteStateFile(StateFileIn(dir.path), state, error)) << error;
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{kStateFileName});
  EXPECT_EQ(ReadFileBytes(dir.File(kStateFileName)), FormatState(state));
  TranslationState read;
  DiagnosticList errors;
  ASSERT_TRUE(ReadStateFile(dir.File(kStateFileName), read, errors)) << Errors(errors);
  EXPECT_EQ(read.records, state.records);
  // An empty folder name gives the bare file name, without a slash that would point at the root.
  EXPECT_EQ(StateFileIn(""), kStateFileName);
  EXPECT_EQ(StateLanguage("FRE"), "fre");
}

// Runs git in `dir` with a configuration of its own.
RunResult Git(const std::string& dir, std::vector<std::string> args) {
  // git takes these -c options only before its subcommand, so they go in front. The conflict style
  // is fixed because the diff3 style would add the base lines and a fourth marker, which the
  // conflict tests do not expect. CommitBranches checks out main by name, so the first branch must
  // be called that.
  args.insert(args.begin(), {"-c", "user.name=Test", "-c", "user.email=test@example.com", "-c",
                             "init.defaultBranch=main", "-c", "merge.conflictStyle=merge"});
  RunOptions options;
  // These keep the system's and the user's git settings out, so a merge does not depend on the
  // machine that runs the test.
  options.env = {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "HOME=" + dir};
  return RunProgram(GIT_PATH, args, dir, options);
}

// Commits the state `state` in `dir` as git's work tree.
void CommitState(const std::string& dir, const TranslationState& state, const std::string& what) {
  std::string error;
  ASSERT_TRUE(WriteStateFile(StateFileIn(dir), state, error)) << error;
  ASSERT_EQ(Git(dir, {"add", kStateFileName}).status, 0);
  RunResult commit = Git(dir, {"commit", "-q", "-m", what});
  ASSERT_EQ(commit.status, 0) << commit.err;
}

using Changes = std::vector<std::pair<StateKey, std::string>>;

// A repository in `dir` whose branch main holds a base state changed by
// `ours` and whose branch theirs holds it changed by `theirs`, with main
// checked out; returns the state with both changes.
TranslationState CommitBranches(const std::string& dir, const Changes& ours,
                                const Changes& theirs) {
  // ASSERT macros need a function that returns void, so this one uses EXPECT and goes on after a
  // failure.
  EXPECT_EQ(Git(dir, {"init", "-q"}).status, 0);
  const TranslationState base =
      StateOf({{{"fre", "A"}, "a"}, {{"fre", "B"}, "b"}, {{"fre", "C"}, "c"},
               {{"fre", "D"}, "d"}, {{"ger", "A"}, "a"}, {{"ger", "B"}, "b"}});
  CommitState(dir, base, "base");
  // All three start from the base; each change goes into its own side and into `merged`. Where
  // both sides set one key, `merged` ends up with the text from `theirs`, so it is of use only for
  // changes that do not overlap.
  TranslationState mine = base, other = base, merged = base;
  for (const auto& change : ours)
    mine.records[change.first] = merged.records[change.first] = change.second;
  for (const auto& change : theirs)
    other.records[change.first] = merged.records[change.first] = change.second;
  // The branch theirs is made before main gets its second commit, so both later commits have the
  // base as parent and the merge has to combine two sides instead of just moving a branch forward.
  EXPECT_EQ(Git(dir, {"checkout", "-q", "-b", "theirs"}).status, 0);
  CommitState(dir, other, "theirs");
  EXPECT_EQ(Git(dir, {"checkout", "-q", "main"}).status, 0);
  CommitState(dir, mine, "ours");
  return merged;
}

TEST(TranslationStateTest, TwoBranchesThatTouchDifferentIdentifiersMergeWithoutAConflict) {
  SKIP_WITHOUT(std::string(GIT_PATH) != "", "git");
  struct Case {
    const char* name;
    Changes ours, theirs;
  };
  // Neighbouring records of one language, the last of one language and the
  // first of the next, new records beside changed ones, and new records in
  // different places.
  const Case cases[] = {
      {"neighbours in one language",
       {{{"fre", "B"}, "b2"}}, {{{"fre", "C"}, "c2"}}},
      {"every other record on each side",
       {{{"fre", "A"}, "a2"}, {{"fre", "C"}, "c2"}, {{"ger", "A"}, "a2"}},
       {{{"fre", "B"}, "b2"}, {{"fre", "D"}, "d2"}, {{"ger", "B"}, "b2"}}},
      {"across the languages' border",
       {{{"fre", "D"}, "d2"}}, {{{"ger", "A"}, "a2"}}},
      {"one language each",
       {{{"fre", "A"}, "a2"}, {{"fre", "B"}, "b2"}, {{"fre", "D"}, "d2"}},
       {{{"ger", "A"}, "a2"}, {{"ger", "B"}, "b2"}}},
      {"a new record after a changed one",
       {{{"fre", "B"}, "b2"}}, {{{"fre", "BB"}, "new"}}},
      {"new records in different places",
       {{{"fre", "AA"}, "new"}, {{"ger", "C"}, "new"}},
       {{{"fre", "CC"}, "new"}, {{"ger", "AA"}, "new"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const TranslationState merged = CommitBranches(dir.path, c.ours, c.theirs);
    RunResult merge = Git(dir.path, {"merge", "-q", "--no-edit", "theirs"});
    EXPECT_EQ(merge.status, 0) << merge.out << merge.err
                               << ReadFileBytes(dir.File(kStateFileName));
    EXPECT_EQ(ReadFileBytes(dir.File(kStateFileName)), FormatState(merged));
  }
}

// Records that both branches add between the same two neighbours (here at
// the end) are a conflict, as in any file that git merges by lines; keeping
// both sides' lines resolves it.
TEST(TranslationStateTest, NewRecordsAtOnePlaceConflictAndBothSidesResolveIt) {
  SKIP_WITHOUT(std::string(GIT_PATH) != "", "git");
  ScratchDir dir;
  // Both sides append after ger B, the last base record, so git sees two different insertions at
  // one place.
  const TranslationState merged =
      CommitBranches(dir.path, {{{"ger", "C"}, "new"}},
                     {{{"ita", "A"}, "new"}, {{"ita", "B"}, "new"}});
  EXPECT_NE(Git(dir.path, {"merge", "-q", "--no-edit", "theirs"}).status, 0);
  std::string resolved;
  const std::string conflicted = ReadFileBytes(dir.File(kStateFileName));
  for (size_t start = 0; start < conflicted.size();) {
    // Each line must end in a line feed, as records and git's markers do, for `find` to succeed
    // and the loop to move on.
    const size_t end = conflicted.find('\n', start) + 1;
    const std::string line = conflicted.substr(start, end - start);
    // Only the marker lines go, recognised by their first seven characters; the records and blank
    // lines of both sides stay.
    if (line.compare(0, 7, "<<<<<<<") != 0 && line.compare(0, 7, "=======") != 0 &&
        line.compare(0, 7, ">>>>>>>") != 0)
      resolved += line;
    start = end;
  }
  TranslationState read;
  DiagnosticList errors;
  ASSERT_TRUE(ParseState(resolved, kStateFileName, read, errors)) << Errors(errors) << resolved;
  EXPECT_EQ(read.records, merged.records);
}

// One record that both branches change is a conflict, and the readers
// report each marker line, and the record twice, at its place.
TEST(TranslationStateTest, TwoBranchesThatChangeOneRecordConflictAndTheReadersSayWhere) {
  SKIP_WITHOUT(std::string(GIT_PATH) != "", "git");
  ScratchDir dir;
  CommitBranches(dir.path, {{{"fre", "B"}, "ours"}}, {{{"fre", "B"}, "theirs"}});
  EXPECT_NE(Git(dir.path, {"merge", "-q", "--no-edit", "theirs"}).status, 0);
  TranslationState state;
  DiagnosticList errors;
  EXPECT_FALSE(ReadStateFile(dir.File(kStateFileName), state, errors));
  const std::string name = dir.File(kStateFileName);
  const std::string marker =
      ": error: a merge conflict marker: resolve the conflict, keeping one record of each "
      "language and identifier\n";
  EXPECT_EQ(Errors(errors), name + ":8:1" + marker + name + ":10:1" + marker + name +
                                ":11:1: error: a second record of fre B; the first is on line 9\n" +
                                name + ":12:1" + marker);
}

}  // namespace
