// The Windows programs end to end under Wine: the real directory search, file
// calls, console, window manager and message box; bytes compared exactly.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include "batch_fixture.h"
#include "e2e_checks.h"
#include "e2e_fixtures.h"
#include "test_util.h"
#include "wine/wine_run.h"

namespace {

// A Windows console program's own lines end in CR LF.
const std::string kGameReadyLine = "Window 'D3D Window' is open\r\n";
const std::string kGameClosedLine = "Window closed\r\n";
const char kGameClass[] = "D3D Window";

// What the helper reports for the tool's box once it has found it.
const std::string kBoxSeen = "box 'Error': " + kMessageBoxText + "\nbuttons: OK\n";

// How long the helper looks for a box, and how long any one program may run.
const char kBoxSeconds[] = "20";
const int kRunSeconds = 60;

RunResult RunHelper(const std::vector<std::string>& args, const std::string& dir) {
  return RunWine(WindowsHelper(), args, dir, kRunSeconds);
}

bool StartGame(BackgroundProgram& game, const std::string& dir,
               const std::vector<std::string>& args = {}) {
  StartWine(game, WindowsGame(), args, dir);
  return WaitForOutput(game, kGameReadyLine, 30);
}

// Closes the game's window as its close box would, and gives its exit status
// once the window is gone from the desktop too (its server may take a moment).
int CloseGame(BackgroundProgram& game, const std::string& dir) {
  RunResult close = RunHelper({"close", kGameClass}, dir);
  EXPECT_EQ(close.status, 0) << close.out;
  int status = WaitForEnd(game, kRunSeconds);
  RunResult gone = RunHelper({"gone", kGameClass, "20"}, dir);
  EXPECT_EQ(gone.status, 0) << gone.out;
  return status;
}

TEST(WineBuildStringsTest, ConvertsTheWorkedExamples) {
  struct Case {
    const char* what;
    std::u16string source;
    std::string echo;
    std::string table;
  };
  const Case cases[] = {
      {"the parser's example, CR LF line ends", kMenuSource, kMenuEcho, MenuTable()},
      {"the table's example, sorted, with the filler byte", kYesNoSource, kYesNoEcho, kYesNoTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(c.source));
    RunResult run = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ProcessingLine("strings.eng") + c.echo);
    EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), c.table);
    // The temporary file of the table is gone.
    EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{"bstrings.eng", "strings.eng"}));
  }
}

// FindFirstFileA matches letter case and all, subdirectories too, and the bare
// name "strings" as well; the tool takes every match as the search gives it
// (Wine: in the order of the names), and a table replaces an older one.
TEST(WineBuildStringsTest, TakesEveryMatchOfTheSearch) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kMenuSource));
  WriteFileBytes(dir.File("STRINGS.FRE"), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("strings"), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("strings.%s%n"), SourceFileBytes(kYesNoSource));
  ASSERT_EQ(mkdir(dir.File("strings.old").c_str(), 0755), 0);
  WriteFileBytes(dir.File("bstrings.eng"), "an older table, longer than the new one" + std::string(100, 'x'));
  WriteFileBytes(dir.File("bstrings.ita"), "a table is no source");
  WriteFileBytes(dir.File("notes.txt"), "");
  WriteFileBytes(dir.File("old.strings.eng"), "");

  RunResult run = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ProcessingLine("strings") + kYesNoEcho +           //
                         ProcessingLine("strings.%s%n") + kYesNoEcho +  //
                         ProcessingLine("strings.eng") + kMenuEcho +    //
                         ProcessingLine("STRINGS.FRE") + kYesNoEcho +   //
                         ProcessingLine("strings.old") + "Could not open file 'strings.old'\r\r\n");
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"STRINGS.FRE", "bSTRINGS.FRE", "bstrings", "bstrings.%s%n",
                                      "bstrings.eng", "bstrings.ita", "notes.txt", "old.strings.eng",
                                      "strings", "strings.%s%n", "strings.eng", "strings.old"}));
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), MenuTable());
  for (const char* table : {"bSTRINGS.FRE", "bstrings", "bstrings.%s%n"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(ReadFileBytes(dir.File(table)), kYesNoTable);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ita")), "a table is no source");
  EXPECT_TRUE(ListDir(dir.File("strings.old")).empty());

  // The tables do not match strings.*, so a second run sees the same sources.
  RunResult again = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
  EXPECT_EQ(again.out, run.out);
}

RunResult RunTool(const std::vector<std::string>& args, const std::string& dir,
                  const RunOptions& options) {
  return RunWine(WindowsTool(), args, dir, kRunSeconds, options);
}

TEST(WineBuildStringsTest, NoSourceFiles) {
  ExpectNoSourceFiles(RunTool);
}

TEST(WineBuildStringsTest, ATableThatCannotBeReplacedIsReported) {
  ExpectATableThatCannotBeReplacedIsReported(RunTool);
}

// A temporary file that a killed run left is removed by the next run, with
// the console bytes as ever; a file of another name is left alone.
TEST(WineBuildStringsTest, ATemporaryFileOfAKilledRunIsRemoved) {
  ScratchDir folder;
  ScratchDir twin;
  for (const ScratchDir* dir : {&folder, &twin})
    WriteFileBytes(dir->File("strings.eng"), SourceFileBytes(kMenuSource));
  WriteFileBytes(folder.File("~bs99999999-0.tmp"), "half a table");
  WriteFileBytes(folder.File("~bs99999999-0.tmp.keep"), "not one");
  const RunResult run = RunWine(WindowsTool(), {}, folder.path, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, RunWine(WindowsTool(), {}, twin.path, kRunSeconds).out);
  EXPECT_EQ(ListDir(folder.path),
            (std::vector<std::string>{"bstrings.eng", "strings.eng", "~bs99999999-0.tmp.keep"}));
}

// File names are one in any letter case: an older table in other letters is
// replaced, not doubled.
TEST(WineBuildStringsTest, AnOlderTableInOtherLettersIsReplaced) {
  ScratchDir dir;
  WriteFileBytes(dir.File("STRINGS.FRE"), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("bstrings.fre"), "an older table");
  RunResult run = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ProcessingLine("STRINGS.FRE") + kYesNoEcho);
  const std::vector<std::string> names = ListDir(dir.path);
  ASSERT_EQ(names.size(), 2u) << testing::PrintToString(names);
  EXPECT_TRUE(names[1] == "bstrings.fre" || names[1] == "bSTRINGS.FRE") << names[1];
  EXPECT_EQ(ReadFileBytes(dir.File(names[1])), kYesNoTable);
}

// Other programs that hold files open: a source that they share is read, one
// that they do not share is skipped, and a table that they hold keeps its
// old bytes.
TEST(WineBuildStringsTest, FilesThatOtherProgramsHoldOpen) {
  ScratchDir dir;
  for (const char* name : {"strings.eng", "strings.fre", "strings.ita"})
    WriteFileBytes(dir.File(name), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("bstrings.ita"), "an older table");
  struct Hold {
    const char* file;
    const char* sharing;
  };
  const Hold holds[] = {{"strings.eng", "read-write"}, {"strings.fre", "none"},
                        {"bstrings.ita", "read-write"}};
  BackgroundProgram holders[3];
  for (int i = 0; i < 3; ++i) {
    StartWine(holders[i], WindowsHelper(), {"hold", holds[i].file, holds[i].sharing, "60"}, dir.path);
    ASSERT_TRUE(WaitForOutput(holders[i], "holding\n", 30)) << holders[i].out;
  }
  RunResult run = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
  for (BackgroundProgram& holder : holders)
    StopProgram(holder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ProcessingLine("strings.eng") + kYesNoEcho +                              //
                         ProcessingLine("strings.fre") + "Could not open file 'strings.fre'\r\r\n" +  //
                         ProcessingLine("strings.ita") + kYesNoEntries +
                         "Could not write file 'bstrings.ita'\r\r\nDone\r\r\n\r\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kYesNoTable);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ita")), "an older table");
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"bstrings.eng", "bstrings.ita", "strings.eng", "strings.fre",
                                      "strings.ita"}));
}

// At the root of a drive the directory's name ends in a backslash, so the
// pattern holds two in a row; the search takes it as it is.
TEST(WineBuildStringsTest, RunsAtTheRootOfADrive) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kYesNoSource));
  DriveLink link(dir.path);
  ASSERT_NE(link.drive, 0) << "no free drive letter in " << WineDriveLinks();
  // Wine starts a program in the deepest drive that holds its folder: here the new root.
  RunResult where = RunWine("cmd", {"/c", "cd"}, dir.path, kRunSeconds);
  EXPECT_EQ(where.out, std::string(1, link.drive) + ":\\\r\n");
  RunResult run = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ProcessingLine("strings.eng") + kYesNoEcho);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kYesNoTable);
}

// A folder whose name the code page of the A functions cannot hold is still
// searched, by its relative name.
TEST(WineBuildStringsTest, AFolderNameOutsideTheCodePage) {
  ScratchDir dir;
  const std::string folder = dir.File("\u0414\u0440\u0430\u0432\u0435\u043A\u0441");  // Cyrillic
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteFileBytes(folder + "/strings.eng", SourceFileBytes(kMenuSource));
  RunResult run = RunWine(WindowsTool(), {}, folder, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ProcessingLine("strings.eng") + kMenuEcho);
  EXPECT_EQ(ReadFileBytes(folder + "/bstrings.eng"), MenuTable());
}

TEST(WineBuildStringsTest, AReaderThatGoesAwayDoesNotStopTheRun) {
  ExpectAReaderThatGoesAwayDoesNotStopTheRun(RunTool);
}

// The tool's message reaches the game's window procedure once every table is
// written; only the first argument counts, and only a language code.
// The batch on every core, with its parse, sort and write shared out over
// them: a folder of large and small files with failures among them gives
// the bytes of a run on one core, where the files go one after another.
TEST(WineBuildStringsTest, ABatchOnEveryCoreGivesTheBytesOfOneCore) {
  const std::vector<FolderEntry> entries = BatchEntries(false);
  RunResult runs[2];
  std::vector<std::string> tables[2];
  for (int pass = 0; pass < 2; ++pass) {
    ScratchDir dir;
    for (const FolderEntry& entry : entries)
      entry.make(dir.path);
    // The first run on one processor: Wine hands the program this process's set.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (pass == 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &one);
          break;
        }
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    runs[pass] = RunWine(WindowsTool(), {}, dir.path, kRunSeconds);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(runs[pass].status, 0);
    EXPECT_EQ(runs[pass].err, "");
    for (const FolderEntry& entry : entries)
      tables[pass].push_back(TableState(dir.File("b" + entry.name)));
  }
  EXPECT_NE(runs[0].out.find("Could not write file 'bstrings.a05'"), std::string::npos);
  EXPECT_TRUE(runs[1].out == runs[0].out) << "the console bytes differ";
  EXPECT_EQ(tables[1].size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_TRUE(tables[1][i] == tables[0][i]) << entries[i].name;
}

TEST(WineLanguageSwitchTest, TheRunningGameLoadsTheNewTable) {
  ScratchDir folder;
  WriteSwitchSources(folder);
  WriteFileBytes(folder.File("bstrings.spa"), OneStringTable());  // the game must see the new one
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path)) << game.out << game.err;
  struct Case {
    std::vector<std::string> args;
    std::string gameLine;  // empty: no message reaches the game
  };
  const Case cases[] = {
      {{"spa"}, "Switched to spa: 3 strings (0 changed, 3 added, 0 removed)\r\n"},
      {{"FrE", "spa"}, "Switched to fre: 2 strings (2 changed, 0 added, 1 removed)\r\n"},
      {{"ENG"}, "Switched to eng: 1 strings (1 changed, 0 added, 1 removed)\r\n"},
      {{}, ""},
      {{"english", "eng"}, ""},
      {{"spa "}, ""},
      {{""}, ""},
  };
  std::string expected = kGameReadyLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunResult run = RunWine(WindowsTool(), c.args, folder.path, kRunSeconds);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kSwitchConversion);
    EXPECT_EQ(run.err, "");
    expected += c.gameLine;
    EXPECT_TRUE(WaitForOutput(game, expected, 10)) << game.out;
  }
  EXPECT_EQ(CloseGame(game, folder.path), 0);
  EXPECT_EQ(game.out, expected + kGameClosedLine);
  EXPECT_EQ(game.err, "");
}

// What the window procedure receives: the message number, the word and the
// long parameter as they were sent, signed and unsigned as Windows has them.
TEST(WineLanguageSwitchTest, TheGameWindowSeesEachMessageAsSent) {
  ScratchDir folder;
  WriteFileBytes(folder.File("bstrings.eng"), kYesNoTable);
  WriteFileBytes(folder.File("bstrings.ita"), "not a table");
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path)) << game.out << game.err;
  struct Case {
    std::vector<std::string> message;  // number, word parameter, long parameter
    std::string line;
  };
  const Case cases[] = {
      {{"1074", "0", "173"}, "Switched to eng: 2 strings (0 changed, 2 added, 0 removed)"},
      {{"1076", "0", "173"}, "Could not load 'bstrings.ita': not a string table (bad magic)"},
      {{"1073", "0", "173"}, "Ignored message 1073 (word parameter 0, long parameter 173)"},
      {{"1079", "0", "173"}, "Ignored message 1079 (word parameter 0, long parameter 173)"},
      {{"1074", "1", "173"}, "Ignored message 1074 (word parameter 1, long parameter 173)"},
      {{"1074", "0", "-173"}, "Ignored message 1074 (word parameter 0, long parameter -173)"},
      {{"1078", "18446744073709551615", "-9223372036854775808"},
       "Ignored message 1078 (word parameter 18446744073709551615, long parameter "
       "-9223372036854775808)"},
  };
  std::string expected = kGameReadyLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"send", kGameClass};
    args.insert(args.end(), c.message.begin(), c.message.end());
    RunResult sent = RunHelper(args, folder.path);
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(sent.out, "result 0\n");
    expected += c.line + "\r\n";
    // A sent message is handled before the send returns.
    EXPECT_TRUE(WaitForOutput(game, expected, 10)) << game.out;
  }
  EXPECT_EQ(CloseGame(game, folder.path), 0);
  EXPECT_EQ(game.out, expected + kGameClosedLine);
}

// `buildstrings <code>` with no game window: every table written and the
// console complete while the box waits; once OK is pressed, the exit status 255 (-1).
void ExpectMessageBox(const std::string& folder, const std::string& code,
                      const std::string& console) {
  BackgroundProgram tool;
  StartWine(tool, WindowsTool(), {code}, folder);
  RunResult box = RunHelper({"box", "Error", kMessageBoxText, kBoxSeconds}, folder);
  EXPECT_EQ(box.status, 0);
  EXPECT_EQ(box.out, kBoxSeen);
  EXPECT_TRUE(WaitForOutput(tool, console, 10));
  EXPECT_EQ(tool.out, console);
  EXPECT_FALSE(HasEnded(tool));  // the box waits for its answer
  RunResult press = RunHelper({"press", "Error", kMessageBoxText, kBoxSeconds}, folder);
  EXPECT_EQ(press.status, 0);
  EXPECT_EQ(press.out, kBoxSeen + "pressed OK\n");
  EXPECT_EQ(WaitForEnd(tool, kRunSeconds), 255);
  EXPECT_EQ(tool.out, console);
  EXPECT_EQ(tool.err, "");
}

TEST(WineLanguageSwitchTest, NoGameWindowShowsTheMessageBox) {
  {
    SCOPED_TRACE("no game");
    ScratchDir folder;
    WriteSwitchSources(folder);
    ExpectMessageBox(folder.path, "spa", kSwitchConversion);
    EXPECT_EQ(ListDir(folder.path), kSwitchFiles);
    EXPECT_EQ(ReadFileBytes(folder.File("bstrings.eng")), SwitchEnglishTable());
  }
  {
    SCOPED_TRACE("a game that has ended");
    ScratchDir folder;
    WriteSwitchSources(folder);
    BackgroundProgram game;
    ASSERT_TRUE(StartGame(game, folder.path)) << game.out << game.err;
    ASSERT_EQ(CloseGame(game, folder.path), 0);
    ExpectMessageBox(folder.path, "Eng", kSwitchConversion);
    EXPECT_EQ(ListDir(folder.path), kSwitchFiles);
  }
  {
    SCOPED_TRACE("no source files");
    ScratchDir folder;
    ExpectMessageBox(folder.path, "ger", "No string files in current directory\r\r\n");
    EXPECT_TRUE(ListDir(folder.path).empty());
  }
}

TEST(WineLanguageSwitchTest, AGameThatNeverAnswersDoesNotHoldTheTool) {
  ScratchDir folder;
  WriteSwitchSources(folder);
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, {"--hung"})) << game.out << game.err;
  // The send gives up after its bounded wait; the result stays 0.
  RunResult run = RunWine(WindowsTool(), {"spa"}, folder.path, kRunSeconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSwitchConversion);
  EXPECT_EQ(run.err, "");
  // Ctrl+C (Wine makes one of SIGINT) ends even a window that takes no messages.
  ASSERT_EQ(kill(game.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(game, kRunSeconds), 0);
  EXPECT_EQ(game.out, kGameReadyLine + kGameClosedLine);  // no message reached it
  RunResult gone = RunHelper({"gone", kGameClass, "20"}, folder.path);
  EXPECT_EQ(gone.status, 0) << gone.out;
}

// watchstrings.exe with ReadDirectoryChangesW: each way of saving gives one
// rebuild with buildstrings.exe's console block and table, and one reload in
// gamewindow.exe with the new value; Ctrl-C ends the watch with 0.
TEST(WineWatchStringsTest, EachSaveGivesOneRebuildAndOneReload) {
  ScratchDir folder;
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"Oui"));
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, {"--show", "YES"})) << game.out << game.err;
  BackgroundProgram watch;
  StartWine(watch, WindowsWatch(), {"--debounce", "300", "fre"}, folder.path);
  std::string expected;
  {
    ScratchDir twin;
    WriteFileBytes(twin.File("strings.fre"), FrenchSource(u"Oui"));
    expected = RunWine(WindowsTool(), {}, twin.path, kRunSeconds).out + kToldLine + kWatchingLine;
  }
  std::string gameExpected = kGameReadyLine +
                             "Switched to fre: 2 strings (0 changed, 2 added, 0 removed)\r\n"
                             "YES = Oui\r\n";
  EXPECT_TRUE(WaitForOutput(watch, expected, 30)) << watch.out << watch.err;
  EXPECT_TRUE(WaitForOutput(game, gameExpected, 10)) << game.out;

  int saves = 0;
  for (const SaveMethod& method : kSaveMethods) {
    SCOPED_TRACE(method.name);
    const std::string number = std::to_string(++saves);
    const std::string source =
        FrenchSource(u"Oui \u2713 " + std::u16string(number.begin(), number.end()));
    ScratchDir twin;
    WriteFileBytes(twin.File("strings.fre"), source);
    const RunResult converted = RunWine(WindowsTool(), {}, twin.path, kRunSeconds);
    method.save(folder, source);
    expected += converted.out + kChangedOneLine + kToldLine;
    gameExpected += kGameChangedOne + "\r\nYES = Oui \xE2\x9C\x93 " + number + "\r\n";
    EXPECT_TRUE(WaitForOutput(game, gameExpected, 10)) << game.out;
    // Nothing else follows once the file is quiet.
    CollectOutput(watch, 1000);
    CollectOutput(game, 0);
    EXPECT_EQ(Normalized(watch.out), expected);
    EXPECT_EQ(game.out, gameExpected);
    EXPECT_EQ(ReadFileBytes(folder.File("bstrings.fre")), ReadFileBytes(twin.File("bstrings.fre")));
  }
  ASSERT_EQ(kill(watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(watch, kRunSeconds), 0);
  EXPECT_EQ(Normalized(watch.out), expected);
  EXPECT_EQ(watch.err, "");
  EXPECT_EQ(CloseGame(game, folder.path), 0);
  EXPECT_EQ(game.out, gameExpected + kGameClosedLine);
  EXPECT_EQ(ListDir(folder.path), (std::vector<std::string>{"bstrings.fre", "strings.fre"}));
}

// Without the game: one line and no message box, and the watch goes on.
TEST(WineWatchStringsTest, NoGameIsNotFatal) {
  ScratchDir folder;
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"Oui"));
  BackgroundProgram watch;
  StartWine(watch, WindowsWatch(), {"fre"}, folder.path);
  // A modal box would hold the watch before its next line.
  EXPECT_TRUE(WaitForOutput(watch, kNoGameLine + kWatchingLine, 30)) << watch.out << watch.err;
  ASSERT_EQ(kill(watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(watch, kRunSeconds), 0);
  EXPECT_EQ(watch.err, "");
}

// The folder removed under the watch, told by ReadDirectoryChangesW or seen by
// polling: a clear error and the exit status 2.
TEST(WineWatchStringsTest, TheFolderRemovedEndsTheWatch) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--poll"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    ScratchDir parent;
    const std::string folder = parent.File("strings");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFileBytes(folder + "/strings.fre", FrenchSource(u"Oui"));
    BackgroundProgram watch;
    StartWine(watch, WindowsWatch(), options, folder);
    ASSERT_TRUE(WaitForOutput(watch, kWatchingLine, 30)) << watch.out << watch.err;
    RemoveTree(folder);
    EXPECT_EQ(WaitForEnd(watch, kRunSeconds), 2);
    // Standard error is a text stream on Windows.
    EXPECT_EQ(watch.err, "watchstrings: error: the watched folder has been removed\r\n");
    EXPECT_EQ(watch.out.substr(watch.out.size() - kWatchingLine.size()), kWatchingLine);
  }
}

// watchstrings.exe's console, its times normalized, holding `text`.
bool WaitForWatchConsole(BackgroundProgram& watch, const std::string& text, int seconds) {
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (Normalized(watch.out).find(text) != std::string::npos)
      return true;
    CollectOutput(watch, 50);
  }
  return false;
}

// buildstrings.exe's console and table for `source` as the only strings.fre.
RunResult ConvertedByTheTool(const std::string& source, std::string& table) {
  ScratchDir twin;
  WriteFileBytes(twin.File("strings.fre"), source);
  RunResult run = RunWine(WindowsTool(), {}, twin.path, kRunSeconds);
  table = ReadFileBytes(twin.File("bstrings.fre"));
  return run;
}

// watchstrings.exe and gamewindow.exe on strings.fre, through their first lines.
struct WineWatch {
  ScratchDir folder;
  BackgroundProgram game;
  BackgroundProgram watch;
  std::string expected;
  std::string gameExpected;

  void Start(const std::string& source, const std::vector<std::string>& gameArgs,
             const std::string& told) {
    WriteFileBytes(folder.File("strings.fre"), source);
    ASSERT_TRUE(StartGame(game, folder.path, gameArgs)) << game.out << game.err;
    StartWine(watch, WindowsWatch(), {"--debounce", "300", "fre"}, folder.path);
    std::string table;
    expected = ConvertedByTheTool(source, table).out + told + kWatchingLine;
    ASSERT_TRUE(WaitForOutput(watch, expected, 30)) << watch.out << watch.err;
  }
};

// Under Windows too, a half-saved source is held back and the game sees only
// the whole: a truncate followed by a pause, and a file cut before its end line.
TEST(WineWatchStringsTest, AHalfWrittenSourceIsHeldBack) {
  struct Case {
    const char* what;
    std::string first;
    std::string held;
  };
  const std::string whole = FrenchSource(u"Oui 2");
  const Case cases[] = {
      {"truncated", "", "strings.fre: held back 2 s: it is empty (still being saved?)\r\n"},
      {"cut before its end line", whole.substr(0, whole.find(Utf16Bytes(u"$"))),
       "strings.fre: held back 2 s: it has no end line (still being saved?)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineWatch run;
    run.Start(FrenchSource(u"Oui"), {"--show", "YES"}, kToldLine);
    if (HasFatalFailure())
      return;
    run.gameExpected = kGameReadyLine +
                       "Switched to fre: 2 strings (0 changed, 2 added, 0 removed)\r\nYES = Oui\r\n";
    ASSERT_TRUE(WaitForOutput(run.game, run.gameExpected, 10)) << run.game.out;
    WriteFileBytes(run.folder.File("strings.fre"), c.first);
    EXPECT_TRUE(WaitForOutput(run.watch, c.held, 10)) << run.watch.out;
    WriteFileBytes(run.folder.File("strings.fre"), whole);
    std::string table;
    run.expected += c.held + ConvertedByTheTool(whole, table).out + kChangedOneLine + kToldLine;
    run.gameExpected += kGameChangedOne + "\r\nYES = Oui 2\r\n";
    EXPECT_TRUE(WaitForOutput(run.game, run.gameExpected, 20)) << run.game.out;
    EXPECT_TRUE(WaitForWatchConsole(run.watch, run.expected, 10)) << run.watch.out;
    CollectOutput(run.watch, 1000);
    EXPECT_EQ(Normalized(run.watch.out), run.expected);
    EXPECT_EQ(ReadFileBytes(run.folder.File("bstrings.fre")), table);
    ASSERT_EQ(kill(run.watch.pid, SIGINT), 0);
    EXPECT_EQ(WaitForEnd(run.watch, kRunSeconds), 0);
    EXPECT_EQ(CloseGame(run.game, run.folder.path), 0);
    EXPECT_EQ(run.game.out, run.gameExpected + kGameClosedLine);
  }
}

// An editor's temporary file named as mkstemp names them is no source, also
// when it stays a while before it is renamed: the save through it gives one
// rebuild of strings.fre and no other table.
TEST(WineWatchStringsTest, AnEditorsTemporaryFileIsNoSource) {
  WineWatch run;
  run.Start(FrenchSource(u"Oui"), {}, kToldLine);
  if (HasFatalFailure())
    return;
  WriteFileBytes(run.folder.File("strings.fre.Xq3T9a"), FrenchSource(u"Oui 2"));
  usleep(1500 * 1000);
  ASSERT_EQ(rename(run.folder.File("strings.fre.Xq3T9a").c_str(),
                   run.folder.File("strings.fre").c_str()),
            0);
  std::string table;
  run.expected += ConvertedByTheTool(FrenchSource(u"Oui 2"), table).out + kChangedOneLine + kToldLine;
  EXPECT_TRUE(WaitForWatchConsole(run.watch, run.expected, 20)) << run.watch.out;
  CollectOutput(run.watch, 1500);
  EXPECT_EQ(Normalized(run.watch.out), run.expected);
  EXPECT_EQ(ListDir(run.folder.path), (std::vector<std::string>{"bstrings.fre", "strings.fre"}));
  ASSERT_EQ(kill(run.watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(run.watch, kRunSeconds), 0);
  EXPECT_EQ(CloseGame(run.game, run.folder.path), 0);
}

// A game whose window takes no message: the watch says so after 2 s, goes on
// with the next save at once, and Ctrl-C ends it at once.
TEST(WineWatchStringsTest, AGameThatDoesNotAnswerHoldsNothingUp) {
  const std::string noAnswer =
      "Switch to fre sent, but the game did not answer within 2 s; tables are up to date\r\n";
  WineWatch run;
  run.Start(FrenchSource(u"Oui"), {"--hung"}, noAnswer);
  if (HasFatalFailure())
    return;
  std::string second;
  std::string third;
  const RunResult secondRun = ConvertedByTheTool(FrenchSource(u"Oui 2"), second);
  const RunResult thirdRun = ConvertedByTheTool(FrenchSource(u"Oui 3"), third);
  WriteFileBytes(run.folder.File("strings.fre"), FrenchSource(u"Oui 2"));
  run.expected += secondRun.out + kChangedOneLine;
  EXPECT_TRUE(WaitForWatchConsole(run.watch, run.expected, 20)) << run.watch.out;
  // Saved again while the game is given its time: converted at once.
  WriteFileBytes(run.folder.File("strings.fre"), FrenchSource(u"Oui 3"));
  run.expected += thirdRun.out + kChangedOneLine + noAnswer;
  EXPECT_TRUE(WaitForWatchConsole(run.watch, run.expected, 20)) << run.watch.out;
  EXPECT_EQ(ReadFileBytes(run.folder.File("bstrings.fre")), third);
  ASSERT_EQ(kill(run.watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(run.watch, kRunSeconds), 0);
  // The message for the second save may have been given up already: a window
  // that Windows takes for hung is not waited for at all.
  const std::string out = Normalized(run.watch.out);
  EXPECT_TRUE(out == run.expected || out == run.expected + noAnswer) << out;
  EXPECT_EQ(run.watch.err, "");
  // Ctrl+C ends even a window that takes no messages.
  ASSERT_EQ(kill(run.game.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(run.game, kRunSeconds), 0);
}

// A table that cannot be written says why, as Windows gives the reason.
TEST(WineWatchStringsTest, ATableThatCannotBeWrittenSaysWhy) {
  WineWatch run;
  run.Start(FrenchSource(u"Oui"), {}, kToldLine);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(unlink(run.folder.File("bstrings.fre").c_str()), 0);
  ASSERT_EQ(mkdir(run.folder.File("bstrings.fre").c_str(), 0755), 0);
  WriteFileBytes(run.folder.File("strings.fre"), FrenchSource(u"Oui 3"));
  const std::string kept =
      "strings.fre: bstrings.fre kept as it was (the table could not be written: Is a "
      "directory)\r\n";
  EXPECT_TRUE(WaitForOutput(run.watch, kept, 20)) << run.watch.out;
  ASSERT_EQ(kill(run.watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(run.watch, kRunSeconds), 0);
  EXPECT_TRUE(ListDir(run.folder.File("bstrings.fre")).empty());
  EXPECT_EQ(CloseGame(run.game, run.folder.path), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new WineEnvironment);
  return RUN_ALL_TESTS();
}
