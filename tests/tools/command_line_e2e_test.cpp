// End to end: the conventions that every program but buildstrings shares,
// on the built programs: -h and -V, short options with their values joined
// or apart, - for standard input and output, the language extensions that
// --reference and --lang take, progress on a terminal only, and -q.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "test_util.h"
#include "version.h"

namespace {

// Runs the built command line programs in scratch folders and compares exit status, standard
// output, standard error and the files left behind. The paths are macros set by the build, and the
// export and import programs join in when EXPORTSTRINGS_PATH is defined. Most tests follow one
// path: write a small English and French strings folder, start a program in it through RunProgram,
// sometimes with RunOptions that feed standard input or make standard error a terminal, then check
// the RunResult. The tests share constant texts but no folder, so they can run in any order.
const std::string kChecker = CHECKSTRINGS_PATH;
const std::string kWatch = WATCHSTRINGS_PATH;
const std::string kGameWindow = GAMEWINDOW_PATH;
#ifdef EXPORTSTRINGS_PATH
const std::string kExporter = EXPORTSTRINGS_PATH;
const std::string kImporter = IMPORTSTRINGS_PATH;
#endif

// What the help and version test expects of one program. The name must match what the program
// prints for itself, since the usage line, the version line and the error prefix are built from
// it.
struct Tool {
  std::string name;
  std::string path;
  bool quiet;  // takes -q/--quiet
};

// Builds the list anew on each call. The last two programs are added under the same condition that
// defines their paths, so a build without them still compiles and tests the first three.
std::vector<Tool> Tools() {
  std::vector<Tool> tools = {
      {"checkstrings", kChecker, true},
      {"watchstrings", kWatch, false},
      {"gamewindow", kGameWindow, false},
  };
#ifdef EXPORTSTRINGS_PATH
  tools.push_back({"exportstrings", kExporter, true});
  tools.push_back({"importstrings", kImporter, true});
#endif
  return tools;
}

const std::string kEnglish = SourceFileBytes(u"STR_START\nStart\nSTR_QUIT\nQuit\n$\n");
const std::string kFrench = SourceFileBytes(u"STR_START\nJouer\nSTR_QUIT\nQuitter\n$\n");

// A French PO file with one changed translation.
const std::string kFrenchPo =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: fr\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "msgctxt \"START\"\n"
    "msgid \"Start\"\n"
    "msgstr \"Commencer\"\n";

// Writes the two sources and no built tables. Tests that need bstrings files run buildstrings on
// the folder afterwards.
void WriteFolder(const ScratchDir& dir) {
  WriteFileBytes(dir.File("strings.eng"), kEnglish);
  WriteFileBytes(dir.File("strings.fre"), kFrench);
}

TEST(CommandLineEndToEndTest, HelpAndVersionShortAndLong) {
  ScratchDir dir;
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    for (const char* help : {"-h", "--help"}) {
      RunResult run = RunProgram(tool.path, {help}, dir.path);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      // "Usage: " is 7 characters, so the comparison covers it plus the program's name and ignores
      // the arguments after them, which differ between programs.
      EXPECT_EQ(run.out.compare(0, 7 + tool.name.size(), "Usage: " + tool.name), 0) << run.out;
      EXPECT_NE(run.out.find("\n  -h, --help "), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("\n  -V, --version "), std::string::npos) << run.out;
      // Compares two truth values, so it fails both when a program with -q leaves it out of the
      // help and when one without it lists it.
      EXPECT_EQ(run.out.find("\n  -q, --quiet ") != std::string::npos, tool.quiet) << run.out;
    }
    for (const char* version : {"-V", "--version"}) {
      RunResult run = RunProgram(tool.path, {version}, dir.path);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, tool.name + " " + kProjectVersion + "\n");
    }
    // A wrong option is a usage error: status 2, and two lines on standard error that name the
    // program and point to its help.
    RunResult wrong = RunProgram(tool.path, {"-Z"}, dir.path);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, tool.name + ": unknown option '-Z'\nTry '" + tool.name + " --help'.\n");
  }
  // None of these runs may leave a file in its working folder.
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{});
}

// Each program that takes a language extension takes exactly those of
// IsLanguageExtension, and says so alike.
TEST(CommandLineEndToEndTest, EveryProgramTakesTheSameLanguageExtensions) {
  ScratchDir dir;
  WriteFolder(dir);
  struct Use {
    std::string program;
    std::vector<std::string> before;  // the option's name comes after these
    std::string option;
    std::vector<std::string> after;
  };
  std::vector<Use> uses = {{kChecker, {}, "--reference", {"strings.fre"}}};
#ifdef EXPORTSTRINGS_PATH
  uses.push_back({kExporter, {"-o", "-"}, "--reference", {"fre"}});
  uses.push_back({kImporter, {}, "--reference", {"none.po"}});
  uses.push_back({kImporter, {}, "--lang", {"none.po"}});
#endif
  // No expected answers stand beside these names. The test asks the linked IsLanguageExtension and
  // requires each program to agree, so a change to the rule needs no change here.
  for (const char* name : {"eng", "fre", "x", "pt_BR", "...", "", ".", "..", "a/b", "a\\b", "/"}) {
    for (const Use& use : uses) {
      SCOPED_TRACE(use.program + " " + use.option + "=" + name);
      std::vector<std::string> args = use.before;
      // The value is joined with =, so the empty name still arrives as a given value, as in
      // "--reference=", and is judged as an extension instead of the next argument being taken.
      args.push_back(use.option + "=" + name);
      args.insert(args.end(), use.after.begin(), use.after.end());
      RunResult run = RunProgram(use.program, args, dir.path);
      // Looks for the refusal's own words instead of the status, because a run with an accepted
      // extension may still fail for another reason, such as there being no strings.x.
      const bool refused = run.err.find(use.option + " needs a language extension such as") !=
                           std::string::npos;
      EXPECT_EQ(refused, !IsLanguageExtension(name)) << run.err;
      if (refused) {
        EXPECT_EQ(run.status, 2);
      }
    }
  }
}

TEST(CommandLineEndToEndTest, CheckstringsReadsOneFileFromStandardInput) {
  ScratchDir dir;
  WriteFolder(dir);
  const std::string twice = SourceFileBytes(u"STR_START\nJouer\nSTR_START\nEncore\n$\n");
  RunOptions options;
  // The options hold a pointer to the text, so the string must outlive the runs that use it.
  options.input = &twice;
  RunResult run = RunProgram(kChecker, {"-"}, dir.path, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "<stdin>:3:1: error: duplicate identifier 'START'\n"
            "<stdin>:1:1: note: previous definition here\n"
            "<stdin>:5:1: error: missing identifier 'QUIT'\n"
            "strings.eng:3:1: note: defined here\n"
            "2 errors, 0 warnings in 1 file\n")
      << run.err;
  EXPECT_EQ(run.err, "");
  // Standard input once only; a named file beside it is fine.
  RunResult twiceNamed = RunProgram(kChecker, {"-", "-"}, dir.path, options);
  // Status 2 marks a command line that cannot be carried out, while status 1 above means that the
  // check ran and found errors.
  EXPECT_EQ(twiceNamed.status, 2);
  EXPECT_EQ(twiceNamed.err,
            "checkstrings: standard input (-) can be read only once\n"
            "Try 'checkstrings --help'.\n");
  // A table on standard input, and --dump of one.
  ASSERT_EQ(RunProgram(BUILDSTRINGS_PATH, {}, dir.path).status, 0);
  const std::string table = ReadFileBytes(dir.File("bstrings.fre"));
  options.input = &table;
  RunResult tableRun = RunProgram(kChecker, {"-"}, dir.path, options);
  EXPECT_EQ(tableRun.status, 0) << tableRun.out << tableRun.err;
  EXPECT_EQ(tableRun.out, "0 errors, 0 warnings in 1 file\n");
  RunResult dump = RunProgram(kChecker, {"--dump", "-"}, dir.path, options);
  EXPECT_EQ(dump.status, 0) << dump.err;
  // The dump must be the same by either route, so it cannot mention where the table came from.
  EXPECT_EQ(dump.out, RunProgram(kChecker, {"--dump", "bstrings.fre"}, dir.path).out);
}

TEST(CommandLineEndToEndTest, QuietListsOnlyTheErrors) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), kEnglish);
  WriteFileBytes(dir.File("strings.fre"),
                 SourceFileBytes(u"STR_START\nJouer\nSTR_START\nEncore\nSTR_EXTRA\nEn plus\n$\n"));
  // A run without -q first proves that this input does raise a warning. Otherwise its absence from
  // the quiet runs would show nothing.
  const std::string all = RunProgram(kChecker, {"strings.fre"}, dir.path).out;
  EXPECT_NE(all.find("warning: identifier 'EXTRA' is not in the reference"), std::string::npos)
      << all;
  for (const char* quiet : {"-q", "--quiet"}) {
    RunResult run = RunProgram(kChecker, {quiet, "strings.fre"}, dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "strings.fre:3:1: error: duplicate identifier 'START'\n"
              "strings.fre:1:1: note: previous definition here\n"
              "strings.fre:7:1: error: missing identifier 'QUIT'\n"
              "strings.eng:3:1: note: defined here\n");
    EXPECT_EQ(run.err, "");
  }
}

// Progress comes on a terminal only, and never with -q; the findings stay
// on standard output either way.
TEST(CommandLineEndToEndTest, ProgressOnATerminalOnly) {
  ScratchDir dir;
  WriteFolder(dir);
  ASSERT_EQ(RunProgram(BUILDSTRINGS_PATH, {}, dir.path).status, 0);
  RunOptions terminal;
  terminal.stderrTerminal = true;
  RunResult shown = RunProgram(kChecker, {}, dir.path, terminal);
  EXPECT_EQ(shown.status, 0);
  // Four files: the two sources and the two tables that buildstrings made from them.
  EXPECT_EQ(shown.out, "0 errors, 0 warnings in 4 files\n");
  // Each step starts with a carriage return, so it is drawn over the one before.
  for (const char* step : {"\rcheckstrings: checking strings.eng...",
                           "\rcheckstrings: comparing strings.fre with strings.eng...",
                           "\rcheckstrings: checking bstrings.fre..."})
    EXPECT_NE(shown.err.find(step), std::string::npos) << step << "\n" << shown.err;
  // The line is wiped at the end: spaces over it, and the cursor back at its start.
  ASSERT_GE(shown.err.size(), 2u);
  EXPECT_EQ(shown.err.back(), '\r');
  // A newline would leave old progress lines standing on the terminal.
  EXPECT_EQ(shown.err.find('\n'), std::string::npos);

  RunResult piped = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(piped.out, shown.out);
  EXPECT_EQ(piped.err, "");
  RunResult quiet = RunProgram(kChecker, {"-q"}, dir.path, terminal);
  // With no errors to list, -q leaves nothing to print, not even the count, and it silences
  // progress although standard error is a terminal.
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

#ifdef EXPORTSTRINGS_PATH
TEST(CommandLineEndToEndTest, ExportOutputJoinedOrApartAndStandardOutput) {
  ScratchDir dir;
  WriteFolder(dir);
  const std::string expected = RunProgram(kExporter, {"-o", "-", "fre"}, dir.path).out;
  // Makes sure the text that the other runs are compared with is a real export. Empty outputs
  // would also equal each other.
  ASSERT_NE(expected.find("msgstr \"Jouer\""), std::string::npos) << expected;
  EXPECT_EQ(RunProgram(kExporter, {"-o-", "fre"}, dir.path).out, expected);
  EXPECT_EQ(RunProgram(kExporter, {"--output=-", "fre"}, dir.path).out, expected);
  // The last case puts the option after the language, so options need not come first. Each run
  // gets its own file name, and all four files are compared after the loop.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-oa.po", "fre"}, {"-o", "b.po", "fre"}, {"--output=c.po", "fre"}, {"fre", "--output", "d.po"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult run = RunProgram(kExporter, args, dir.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
  }
  for (const char* name : {"a.po", "b.po", "c.po", "d.po"})
    EXPECT_EQ(ReadFileBytes(dir.File(name)), expected) << name;
}

TEST(CommandLineEndToEndTest, ImportstringsReadsStandardInput) {
  ScratchDir dir;
  WriteFolder(dir);
  RunOptions options;
  options.input = &kFrenchPo;
  RunResult run = RunProgram(kImporter, {"-"}, dir.path, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The PO holds START alone. Its value changes from Jouer to Commencer, which gives 1 updated,
  // and QUIT, absent from the PO, enters no count and keeps Quitter.
  EXPECT_EQ(run.out,
            "strings.fre: 1 updated, 0 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 0 "
            "skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"STR_START\nCommencer\nSTR_QUIT\nQuitter\n$\n"));
  const std::vector<std::string> written = {"strings.eng", "strings.fre", "translation-state.txt"};
  EXPECT_EQ(ListDir(dir.path), written);
  const std::string state = ReadFileBytes(dir.File("translation-state.txt"));
  // Skips the file's opening text up to the first blank line and compares the rest. If there were
  // no blank line, npos + 2 would wrap to 1 and the comparison would fail.
  EXPECT_EQ(state.substr(state.find("\n\n") + 2), "fre START \"Start\"\n\n");

  // Errors in it are placed in <stdin>, and nothing is written.
  const std::string broken = kFrenchPo + "msgctxt \"QUIT\"\nmsgid \"Quit\nmsgstr \"x\"\n";
  options.input = &broken;
  RunResult bad = RunProgram(kImporter, {"-"}, dir.path, options);
  EXPECT_EQ(bad.status, 2);
  // "<stdin>:10" is 10 characters long. The wording after the line number is left open.
  EXPECT_EQ(bad.err.compare(0, 10, "<stdin>:10"), 0) << bad.err;
  EXPECT_EQ(ListDir(dir.path), written);
  EXPECT_EQ(ReadFileBytes(dir.File("translation-state.txt")), state);

  RunResult twice = RunProgram(kImporter, {"-", "-"}, dir.path, options);
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err,
            "importstrings: standard input (-) can be read only once\n"
            "Try 'importstrings --help'.\n");
}

TEST(CommandLineEndToEndTest, TranslationProgramsShowProgressOnATerminalAndQuietCounts) {
  ScratchDir dir;
  WriteFolder(dir);
  RunOptions terminal;
  terminal.stderrTerminal = true;
  RunResult exported = RunProgram(kExporter, {"fre"}, dir.path, terminal);
  EXPECT_EQ(exported.status, 0);
  EXPECT_NE(exported.err.find("\rexportstrings: writing 'fre.po'..."), std::string::npos)
      << exported.err;
  EXPECT_EQ(exported.err.find('\n'), std::string::npos) << exported.err;
  // Reads the fre.po that the export above wrote under its default name, so the two runs must stay
  // in this order.
  RunResult imported = RunProgram(kImporter, {"fre.po"}, dir.path, terminal);
  EXPECT_EQ(imported.status, 0);
  EXPECT_NE(imported.err.find("\rimportstrings: merging into strings.fre..."), std::string::npos)
      << imported.err;
  // On a terminal the counts still go to standard output, apart from the progress on standard
  // error.
  EXPECT_EQ(imported.out.compare(0, 13, "strings.fre: "), 0) << imported.out;
  RunResult quiet = RunProgram(kImporter, {"-q", "fre.po"}, dir.path, terminal);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  RunResult piped = RunProgram(kExporter, {"fre"}, dir.path);
  EXPECT_EQ(piped.err, "");
}
#endif

}  // namespace
