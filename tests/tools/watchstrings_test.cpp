// watchstrings end to end: the real gamewindow and watchstrings in a scratch
// folder, the source saved as editors save it, and the console, the tables
// and the game's lines compared with what buildstrings gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"
#include "tools/watch_process.h"

namespace {

const std::string kEnglishSource = SourceFileBytes(u"STR_QUIT\nQuit\n$\n");

// Each save gives one rebuild, with buildstrings' console block and table,
// and one reload in the game that shows the new value.
void ExpectOneRebuildPerSave(const std::vector<std::string>& options, int settleMilliseconds) {
  WatchAndGame running;
  WriteFileBytes(running.folder.File("strings.eng"), kEnglishSource);
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui"));
  // At the start: every file as buildstrings converts it, then the game told.
  ASSERT_NO_FATAL_FAILURE(running.Start(options));

  int saves = 0;
  for (const SaveMethod& method : kSaveMethods) {
    SCOPED_TRACE(method.name);
    const std::string number = std::to_string(++saves);
    const std::string source =
        FrenchSource(u"Oui \u2713 " + std::u16string(number.begin(), number.end()));
    const Converted want = BuildStringsOf(source);
    method.save(running.folder, source);
    running.expected += want.console + kChangedOneLine + kToldLine;
    running.gameExpected += kGameChangedOne + "\n" + "YES = Oui \xE2\x9C\x93 " + number + "\n";
    EXPECT_TRUE(WaitForOutput(running.game, running.gameExpected, kRebuildSeconds))
        << running.game.out;
    // Nothing else follows once the file is quiet.
    CollectOutput(running.watch, settleMilliseconds);
    CollectOutput(running.game, 0);
    EXPECT_EQ(Normalized(running.watch.out), running.expected);
    EXPECT_EQ(running.game.out, running.gameExpected);
    EXPECT_EQ(ReadFileBytes(running.folder.File("bstrings.fre")), want.table);
  }
  running.End();
  const std::vector<std::string> files = {"bstrings.eng", "bstrings.fre", "strings.eng",
                                          "strings.fre"};
  EXPECT_EQ(ListDir(running.folder.path), files);
}

// The saves' steps come within 60 ms; a quiet period of 300 ms keeps a test
// machine under load from splitting a save in two.
TEST(WatchStringsTest, EachSaveGivesOneRebuildAndOneReload) {
  ExpectOneRebuildPerSave({"--debounce", "300"}, 800);
}

TEST(WatchStringsTest, EachSaveGivesOneRebuildAndOneReloadWhenPolling) {
  ExpectOneRebuildPerSave({"--poll", "--debounce=300"}, 1500);
}

// A source that cannot be read, one in the wrong encoding, or a table that
// cannot be written: the old table stays and the game is not told. Files
// other than sources are not watched.
TEST(WatchStringsTest, AFailedConversionKeepsTheTableAndTellsTheGameNothing) {
  WatchAndGame running;
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui"));
  ASSERT_NO_FATAL_FAILURE(running.Start({}));
  const std::string table = ReadFileBytes(running.folder.File("bstrings.fre"));

  {
    SCOPED_TRACE("files that are not sources");
    WriteFileBytes(running.folder.File("notes.txt"), "notes");
    WriteFileBytes(running.folder.File("strings.fre~"), FrenchSource(u"backup"));
    WriteFileBytes(running.folder.File("strings.fre.bak"), FrenchSource(u"backup"));
    WriteFileBytes(running.folder.File("bstrings.eng"), table);
    CollectOutput(running.watch, 500);
    EXPECT_EQ(running.watch.out, running.expected);
    for (const char* name : {"notes.txt", "strings.fre~", "strings.fre.bak", "bstrings.eng"})
      ASSERT_EQ(unlink(running.folder.File(name).c_str()), 0);
  }
  {
    SCOPED_TRACE("a source that cannot be read");
    ASSERT_EQ(unlink(running.folder.File("strings.fre").c_str()), 0);
    ASSERT_EQ(symlink("gone", running.folder.File("strings.fre").c_str()), 0);
    running.expected +=
        ProcessingLine("strings.fre") + "Could not open file 'strings.fre'\r\r\n" +
        "strings.fre: bstrings.fre kept as it was (the file could not be read: No such file or "
        "directory)\r\n";
    EXPECT_TRUE(WaitForOutput(running.watch, running.expected, kRebuildSeconds))
        << running.watch.out;
    CollectOutput(running.watch, 500);
    EXPECT_EQ(running.watch.out, running.expected);
    EXPECT_EQ(ReadFileBytes(running.folder.File("bstrings.fre")), table);
    ASSERT_EQ(unlink(running.folder.File("strings.fre").c_str()), 0);
  }
  {
    SCOPED_TRACE("readable again");
    const std::string source = FrenchSource(u"Oui 2");
    running.expected += BuildStringsOf(source).console + kChangedOneLine + kToldLine;
    running.gameExpected += kGameChangedOne + "\n" + "YES = Oui 2\n";
    WriteFileBytes(running.folder.File("strings.fre"), source);
    EXPECT_TRUE(WaitForOutput(running.game, running.gameExpected, kRebuildSeconds))
        << running.game.out;
    CollectOutput(running.watch, 300);
    EXPECT_EQ(Normalized(running.watch.out), running.expected);
  }
  {
    SCOPED_TRACE("a save in the wrong encoding");
    const std::string before = ReadFileBytes(running.folder.File("bstrings.fre"));
    // The same strings saved as UTF-8, by an editor set to the wrong encoding.
    WriteFileBytes(running.folder.File("strings.fre"),
                   "STR_QUIT\r\nQuitter\r\nSTR_YES\r\nOui 9\r\n$\r\n");
    running.expected +=
        ProcessingLine("strings.fre") +
        "Could not convert file 'strings.fre': it looks like UTF-8 text, not UTF-16LE\r\r\n"
        "Done\r\r\n\r\r\n"
        "strings.fre: bstrings.fre kept as it was (the file is not UTF-16LE text)\r\n";
    EXPECT_TRUE(
        WaitForOutput(running.watch, "(the file is not UTF-16LE text)\r\n", kRebuildSeconds))
        << running.watch.out;
    CollectOutput(running.watch, 500);
    EXPECT_EQ(Normalized(running.watch.out), running.expected);
    EXPECT_EQ(ReadFileBytes(running.folder.File("bstrings.fre")), before);
  }
  {
    SCOPED_TRACE("a table that cannot be written");
    ASSERT_EQ(unlink(running.folder.File("bstrings.fre").c_str()), 0);
    ASSERT_EQ(mkdir(running.folder.File("bstrings.fre").c_str(), 0755), 0);
    WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui 3"));
    running.expected +=
        ProcessingLine("strings.fre") + "QUIT\r == 'Quitter\r'\r\r\nYES\r == 'Oui 3\r'\r\r\n" +
        "Could not write file 'bstrings.fre'\r\r\nDone\r\r\n\r\r\n" +
        "strings.fre: bstrings.fre kept as it was (the table could not be written: Is a "
        "directory)\r\n";
    EXPECT_TRUE(WaitForOutput(running.watch, "(the table could not be written: Is a directory)\r\n",
                              kRebuildSeconds))
        << running.watch.out;
    CollectOutput(running.watch, 500);
    EXPECT_EQ(Normalized(running.watch.out), running.expected);
    EXPECT_TRUE(ListDir(running.folder.File("bstrings.fre")).empty());
  }
  EXPECT_EQ(StopProgram(running.watch), 0);
  EXPECT_EQ(running.watch.err, "");
  EXPECT_EQ(StopProgram(running.game), 0);
  EXPECT_EQ(running.game.out, running.gameExpected + kGameClosedLine);  // no reload after a failure
  const std::vector<std::string> files = {"bstrings.fre", "strings.fre"};
  EXPECT_EQ(ListDir(running.folder.path), files);
}

// Without the game the watch goes on; once the game runs, the next save reaches it.
TEST(WatchStringsTest, TheGameMayComeLater) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"Oui"));
  const std::string startConsole = BuildStringsConsole(folder.path);
  BackgroundProgram watch;
  StartWatch(watch, folder, runtime, {"FRE"});
  std::string expected = startConsole + kNoGameLine + kWatchingLine;
  EXPECT_TRUE(WaitForOutput(watch, expected, kRebuildSeconds)) << watch.out << watch.err;

  const std::string second = FrenchSource(u"Oui 2");
  expected += BuildStringsOf(second).console + kChangedOneLine + kNoGameLine;
  WriteFileBytes(folder.File("strings.fre"), second);
  EXPECT_TRUE(WaitForOutput(watch, kNoGameLine + kWatchingLine + ProcessingLine("strings.fre"),
                            kRebuildSeconds));
  EXPECT_TRUE(WaitForOutput(watch, "ms\r\n" + kNoGameLine, kRebuildSeconds)) << watch.out;
  EXPECT_EQ(Normalized(watch.out), expected);

  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--show", "YES"})) << game.err;
  const std::string third = FrenchSource(u"Oui 3");
  expected += BuildStringsOf(third).console + kChangedOneLine + kToldLine;
  WriteFileBytes(folder.File("strings.fre"), third);
  const std::string gameExpected =
      kGameReadyLine + "Switched to fre: 2 strings (0 changed, 2 added, 0 removed)\nYES = Oui 3\n";
  EXPECT_TRUE(WaitForOutput(game, gameExpected, kRebuildSeconds)) << game.out;
  EXPECT_TRUE(WaitForOutput(watch, kToldLine, kRebuildSeconds)) << watch.out;
  EXPECT_EQ(StopProgram(watch), 0);
  EXPECT_EQ(Normalized(watch.out), expected);
  EXPECT_EQ(watch.err, "");
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, gameExpected + kGameClosedLine);
}

// A folder without sources at the start: the first one created is converted.
TEST(WatchStringsTest, ASourceCreatedLaterIsConvertedAndItsRemovalSaid) {
  ScratchDir folder;
  ScratchDir runtime;
  BackgroundProgram watch;
  StartWatch(watch, folder, runtime, {});
  std::string expected = "No string files in current directory\r\r\n" + kWatchingLine;
  EXPECT_TRUE(WaitForOutput(watch, expected, kRebuildSeconds)) << watch.out << watch.err;
  const std::string source = FrenchSource(u"Oui");
  const Converted want = BuildStringsOf(source);
  WriteFileBytes(folder.File("strings.fre"), source);
  expected += want.console + "strings.fre: 2 strings (0 changed, 2 added, 0 removed) in N ms\r\n";
  EXPECT_TRUE(WaitForOutput(watch, " ms\r\n", kRebuildSeconds)) << watch.out;
  CollectOutput(watch, 300);
  EXPECT_EQ(Normalized(watch.out), expected);
  EXPECT_EQ(ReadFileBytes(folder.File("bstrings.fre")), want.table);

  // Removed for good: said once the time an editor may take to create it
  // again has passed; its table stays.
  ASSERT_EQ(unlink(folder.File("strings.fre").c_str()), 0);
  expected += "strings.fre: removed; bstrings.fre kept\r\n";
  EXPECT_TRUE(WaitForOutput(watch, "bstrings.fre kept\r\n", kRebuildSeconds)) << watch.out;
  CollectOutput(watch, 300);
  EXPECT_EQ(StopProgram(watch), 0);
  EXPECT_EQ(Normalized(watch.out), expected);
  EXPECT_EQ(ReadFileBytes(folder.File("bstrings.fre")), want.table);
}

// A source of a million strings.
std::string MillionStringSource() {
  std::u16string text;
  text.reserve(1000000 * 20);
  for (int i = 0; i < 1000000; ++i) {
    const std::string line = "STR_K" + std::to_string(i) + "\nvalue " + std::to_string(i) + "\n";
    text.append(line.begin(), line.end());
  }
  return SourceFileBytes(text + u"$\n");
}

bool HasTemporaryFile(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) {
    if (name.compare(0, 3, "~bs") == 0)
      return true;
  }
  return false;
}

// A stop in the middle of a long conversion lets the table write finish:
// the table is the old one or the new one, whole, and no temporary file is left.
TEST(WatchStringsTest, AStopDuringALongConversionLeavesAWholeTable) {
  const std::string big = MillionStringSource();
  const std::string bigTable = BuildStringsOf(big).table;
  struct Case {
    const char* what;
    int signal;
    bool duringStart;  // the first conversion, or a rebuild
  };
  const Case cases[] = {
      {"SIGINT during a rebuild", SIGINT, false},
      {"SIGTERM during the first conversion", SIGTERM, true},
      {"SIGHUP during a rebuild", SIGHUP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir folder;
    ScratchDir runtime;
    WriteFileBytes(folder.File("bstrings.fre"), OneStringTable());
    WriteFileBytes(folder.File("strings.fre"), c.duringStart ? big : FrenchSource(u"Oui"));
    BackgroundProgram watch;
    StartWatch(watch, folder, runtime, {});
    std::string converting = ProcessingLine("strings.fre");
    if (!c.duringStart) {
      ASSERT_TRUE(WaitForOutput(watch, kWatchingLine, kRebuildSeconds)) << watch.out;
      // Put in place whole, so that no writer holds it open and the watch
      // converts it at once, with no held-back line before it.
      WriteFileBytes(folder.File("big.new"), big);
      ASSERT_EQ(std::rename(folder.File("big.new").c_str(), folder.File("strings.fre").c_str()), 0);
      converting = kWatchingLine + converting;
    }
    const std::string before = ReadFileBytes(folder.File("bstrings.fre"));
    // The console is written in large blocks: by the time this line is out,
    // the strings are being echoed.
    ASSERT_TRUE(WaitForOutput(watch, converting, 30)) << watch.out.substr(0, 2000);
    ASSERT_EQ(kill(watch.pid, c.signal), 0);
    EXPECT_EQ(WaitForEnd(watch, 120), 0);
    const std::string after = ReadFileBytes(folder.File("bstrings.fre"));
    EXPECT_TRUE(after == before || after == bigTable) << after.size() << " bytes";
    EXPECT_FALSE(HasTemporaryFile(folder.path));
    EXPECT_EQ(watch.err, "");
    EXPECT_EQ(watch.out.find(kWatchingLine) != std::string::npos, !c.duringStart);
  }
}

// The folder itself removed: a clear error and the exit status 2.
TEST(WatchStringsTest, TheFolderRemovedEndsTheWatch) {
  InOwnFolderBothWays([](OwnFolder& folder, BackgroundProgram& watch) {
    RemoveTree(folder.path);
    EXPECT_EQ(WaitForEnd(watch, 10), 2);
    EXPECT_EQ(watch.err, "watchstrings: error: the watched folder has been removed\n");
    EXPECT_EQ(watch.out.substr(watch.out.size() - kWatchingLine.size()), kWatchingLine);
  });
}

TEST(WatchStringsTest, CommandLine) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"Oui"));
  RunResult version = RunProgram(kWatch, {"--version"}, folder.path);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "watchstrings 0.2.0\n");
  RunResult help = RunProgram(kWatch, {"--help"}, folder.path);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.compare(0, 37, "Usage: watchstrings [options] [LANG]\n"), 0) << help.out;
  for (const char* option :
       {"\n      --debounce MS ", "\n      --poll ", "\n  -h, --help ", "\n  -V, --version "})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  const std::string tryHelp = "\nTry 'watchstrings --help'.\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"english"}, "'english' is not a language code (eng, fre, ita, ger or spa)"},
      {{"%s%n"}, "'%s%n' is not a language code (eng, fre, ita, ger or spa)"},
      {{"fre", "eng"}, "only one LANG may be given, not also 'eng'"},
      {{"--debounce"}, "--debounce needs a number of milliseconds"},
      {{"--debounce", "fast"},
       "--debounce needs a number of milliseconds from 0 to 60000, not 'fast'"},
      {{"--debounce=60001"},
       "--debounce needs a number of milliseconds from 0 to 60000, not '60001'"},
      {{"--debounce", "-5"}, "--debounce needs a number of milliseconds from 0 to 60000, not '-5'"},
      {{"--pol"}, "unknown option '--pol'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunResult run = RunProgram(kWatch, c.args, folder.path, WithRuntimeDir(runtime.path));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "watchstrings: " + c.error + tryHelp);
  }
  EXPECT_EQ(ListDir(folder.path), std::vector<std::string>{"strings.fre"});
}

}  // namespace
