// watchstrings end to end, on what goes on around the saves: a game that does
// not answer, a standard output that nobody reads, a run killed in a write, a
// table that cannot be written, the folder moved away, a save of a language
// the game does not show, and a watch that has nothing to do.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"
#include "tools/watch_process.h"

namespace {

const std::string kNoAnswerLine =
    "Switch to fre sent, but the game did not answer within 2 s; tables are up to date\r\n";

// A game paused in a debugger or by SIGSTOP: each save is converted at once
// and the watch says the game did not answer; a second save does not wait
// for the first one's message, and a stop does not wait for the game. The
// game, once it goes on, loads the newest table.
TEST(WatchRunningTest, APausedGameHoldsNothingUp) {
  WatchAndGame running;
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui"));
  running.Start({"--debounce", "300"});
  if (HasFatalFailure())
    return;
  ASSERT_EQ(kill(running.game.pid, SIGSTOP), 0);
  const Converted second = BuildStringsOf(FrenchSource(u"Oui 2"));
  const Converted third = BuildStringsOf(FrenchSource(u"Oui 3"));
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui 2"));
  running.expected += second.console + kChangedOneLine;
  EXPECT_TRUE(WaitForConsole(running.watch, running.expected, 10)) << running.watch.out;
  EXPECT_EQ(Normalized(running.watch.out), running.expected);
  // The next save is converted while the game is given its time for the first.
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui 3"));
  running.expected += third.console + kChangedOneLine + kNoAnswerLine;
  EXPECT_TRUE(WaitForOutput(running.watch, kNoAnswerLine, 10)) << running.watch.out;
  EXPECT_EQ(Normalized(running.watch.out), running.expected);
  EXPECT_EQ(ReadFileBytes(running.folder.File("bstrings.fre")), third.table);
  // A stop while the game is given its time for the second message.
  ASSERT_EQ(kill(running.watch.pid, SIGINT), 0);
  EXPECT_EQ(WaitForEnd(running.watch, 10), 0);
  EXPECT_EQ(Normalized(running.watch.out), running.expected);
  ASSERT_EQ(kill(running.game.pid, SIGCONT), 0);
  running.gameExpected += kGameChangedOne + "\nYES = Oui 3\n";
  EXPECT_TRUE(WaitForOutput(running.game, running.gameExpected, 10)) << running.game.out;
  CollectOutput(running.game, 500);
  const std::string again = "Switched to fre: 2 strings (0 changed, 0 added, 0 removed)\nYES = Oui 3\n";
  EXPECT_TRUE(running.game.out == running.gameExpected ||
              running.game.out == running.gameExpected + again)
      << running.game.out;
}

// Waits for the program to end without reading its output, for at most
// `seconds`; then it is killed. Its exit status, 128 + 9 when killed.
int WaitForEndUnread(BackgroundProgram& running, int seconds) {
  for (int waited = 0; waited < seconds * 100; ++waited) {
    if (HasEnded(running))
      return WaitForEnd(running, 0);
    usleep(10000);
  }
  return WaitForEnd(running, 0);
}

bool HasTemporaryFile(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) {
    if (name.compare(0, 3, "~bs") == 0)
      return true;
  }
  return false;
}

// A source of `count` strings, enough for an echo that fills a pipe.
std::string ManyStringSource(int count, const std::string& suffix) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    const std::string line = "STR_K" + std::to_string(i) + "\nvalue " + std::to_string(i) +
                             (i == 0 ? suffix : "") + "\n";
    text.append(line.begin(), line.end());
  }
  return SourceFileBytes(text + u"$\n");
}

// Waits until `path` holds `bytes`, for at most `seconds`.
bool WaitForFile(const std::string& path, const std::string& bytes, int seconds) {
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (PathExists(path) && ReadFileBytes(path) == bytes)
      return true;
    usleep(50000);
  }
  return false;
}

// Nobody reads the watch's standard output: the tables are written all the
// same, the game is told, and a signal ends the watch.
TEST(WatchRunningTest, AStandardOutputNobodyReadsHoldsNothingUp) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ScratchDir folder;
    ScratchDir runtime;
    const std::string first = ManyStringSource(20000, "");
    const std::string second = ManyStringSource(20000, " changed");
    WriteFileBytes(folder.File("strings.fre"), first);
    BackgroundProgram game;
    ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--show", "K0"})) << game.err;
    BackgroundProgram watch;
    StartWatch(watch, folder, runtime, {"--debounce", "300", "fre"});
    EXPECT_TRUE(WaitForFile(folder.File("bstrings.fre"), BuildStringsOf(first).table, 30));
    EXPECT_TRUE(WaitForOutput(game, "K0 = value 0\n", 30)) << game.out;
    WriteFileBytes(folder.File("strings.fre"), second);
    EXPECT_TRUE(WaitForFile(folder.File("bstrings.fre"), BuildStringsOf(second).table, 30));
    EXPECT_TRUE(WaitForOutput(game, "K0 = value 0 changed\n", 30)) << game.out;
    ASSERT_EQ(kill(watch.pid, signal), 0);
    EXPECT_EQ(WaitForEndUnread(watch, 10), 0);
    EXPECT_FALSE(HasTemporaryFile(folder.path));
  }
}

// A run killed in the middle of a table write leaves its temporary file; the
// next run, buildstrings or the watch, removes it, with buildstrings' console
// bytes as ever.
TEST(WatchRunningTest, ATemporaryFileOfAKilledRunIsRemovedByTheNext) {
  std::u16string text;
  for (int i = 0; i < 1000000; ++i) {
    const std::string line = "STR_K" + std::to_string(i) + "\nvalue " + std::to_string(i) + "\n";
    text.append(line.begin(), line.end());
  }
  const std::string big = SourceFileBytes(text + u"$\n");
  for (const std::string& next : {kTool, kWatch}) {
    SCOPED_TRACE(next);
    ScratchDir folder;
    ScratchDir runtime;
    WriteFileBytes(folder.File("strings.fre"), big);
    bool left = false;
    for (int attempt = 0; attempt < 20 && !left; ++attempt) {
      BackgroundProgram watch;
      StartWatch(watch, folder, runtime, {});
      // Stopped the moment its temporary file is there, then killed.
      while (!HasEnded(watch) && !HasTemporaryFile(folder.path))
        usleep(1000);
      kill(watch.pid, SIGSTOP);
      kill(watch.pid, SIGKILL);
      WaitForEndUnread(watch, 10);
      left = HasTemporaryFile(folder.path);
    }
    ASSERT_TRUE(left) << "no run was caught in its table write";
    ScratchDir twin;
    WriteFileBytes(twin.File("strings.fre"), big);
    const RunResult clean = RunProgram(kTool, {}, twin.path);
    if (next == kTool) {
      const RunResult run = RunProgram(kTool, {}, folder.path);
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(run.out == clean.out) << "the console bytes differ";
    } else {
      BackgroundProgram watch;
      StartWatch(watch, folder, runtime, {});
      EXPECT_TRUE(WaitForOutput(watch, kWatchingLine, 60));
      EXPECT_EQ(StopProgram(watch), 0);
    }
    EXPECT_FALSE(HasTemporaryFile(folder.path));
    EXPECT_TRUE(ReadFileBytes(folder.File("bstrings.fre")) == ReadFileBytes(twin.File("bstrings.fre")));
  }
}

// A table that cannot be written says why, in the system's words: no room on
// its disk, or a table that may not be replaced.
TEST(WatchRunningTest, ATableThatCannotBeWrittenSaysWhy) {
  const std::string source = FrenchSource(u"Oui");
  const std::string changed = FrenchSource(u"Non");  // the same size: rewritten in place
  ASSERT_EQ(source.size(), changed.size());
  {
    SCOPED_TRACE("no space left on the disk");
    ScratchDir parent;
    const std::string small = parent.File("small");
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    SmallDisk disk(small, "64k");
    if (!disk.mounted)
      GTEST_SKIP() << disk.error;
    WriteFileBytes(small + "/strings.fre", source);
    ScratchDir runtime;
    BackgroundProgram watch;
    StartProgram(watch, kWatch, {"--debounce", "300"}, small, WithRuntimeDir(runtime.path));
    ASSERT_TRUE(WaitForOutput(watch, kWatchingLine, 30)) << watch.out << watch.err;
    const std::string table = ReadFileBytes(small + "/bstrings.fre");
    FillUpDisk(small + "/filler");
    {
      std::fstream rewrite(small + "/strings.fre", std::ios::in | std::ios::out | std::ios::binary);
      rewrite.write(changed.data(), static_cast<std::streamsize>(changed.size()));
    }
    const std::string kept =
        "strings.fre: bstrings.fre kept as it was (the table could not be written: No space left "
        "on device)\r\n";
    EXPECT_TRUE(WaitForOutput(watch, kept, 10)) << watch.out;
    EXPECT_EQ(StopProgram(watch), 0);
    EXPECT_EQ(ReadFileBytes(small + "/bstrings.fre"), table);
    EXPECT_FALSE(HasTemporaryFile(small));
  }
  {
    SCOPED_TRACE("a table marked immutable");
    ScratchDir folder;
    ScratchDir runtime;
    WriteFileBytes(folder.File("strings.fre"), source);
    BackgroundProgram watch;
    StartWatch(watch, folder, runtime, {"--debounce", "300"});
    ASSERT_TRUE(WaitForOutput(watch, kWatchingLine, 30)) << watch.out << watch.err;
    const std::string table = ReadFileBytes(folder.File("bstrings.fre"));
    const int fd = open(folder.File("bstrings.fre").c_str(), O_RDONLY);
    int flags = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
      if (fd >= 0)
        close(fd);
      GTEST_SKIP() << "no immutable files here (needs root on ext4)";
    }
    WriteFileBytes(folder.File("strings.fre"), changed);
    const std::string kept =
        "strings.fre: bstrings.fre kept as it was (the table could not be written: Operation not "
        "permitted)\r\n";
    EXPECT_TRUE(WaitForOutput(watch, kept, 10)) << watch.out;
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(StopProgram(watch), 0);
    EXPECT_EQ(ReadFileBytes(folder.File("bstrings.fre")), table);
  }
}

// The folder moved away (to the trash) and a new one made in its place: the
// watch says so and ends with 2, notified and polling.
TEST(WatchRunningTest, TheFolderMovedAwayEndsTheWatch) {
  InOwnFolderBothWays([](OwnFolder& folder, BackgroundProgram& watch) {
    ASSERT_EQ(mkdir(folder.parent.File("Trash").c_str(), 0755), 0);
    ASSERT_EQ(rename(folder.path.c_str(), folder.parent.File("Trash/strings").c_str()), 0);
    ASSERT_EQ(mkdir(folder.path.c_str(), 0755), 0);
    EXPECT_EQ(WaitForEnd(watch, 10), 2);
    EXPECT_EQ(watch.err, "watchstrings: error: the watched folder has been moved away from " +
                             folder.path + "\n");
    EXPECT_EQ(watch.out.substr(watch.out.size() - kWatchingLine.size()), kWatchingLine);
  });
}

// The game is told only when the table of the language it shows has changed:
// not for another language, nor for a save that changes no string.
TEST(WatchRunningTest, TheGameIsToldOnlyOfItsOwnTable) {
  WatchAndGame running;
  WriteFileBytes(running.folder.File("strings.eng"), SourceFileBytes(u"STR_QUIT\nQuit\n$\n"));
  WriteFileBytes(running.folder.File("strings.fre"), FrenchSource(u"Oui"));
  running.Start({"--debounce", "300"});
  if (HasFatalFailure())
    return;
  struct Step {
    const char* what;
    std::string file;
    std::string source;
    std::string summary;
    bool told;
  };
  const Step steps[] = {
      {"another language", "strings.eng", SourceFileBytes(u"STR_QUIT\nQuit now\n$\n"),
       "strings.eng: 1 strings (1 changed, 0 added, 0 removed) in N ms\r\n", false},
      {"the game's language, no string changed", "strings.fre",
       SourceFileBytes(u"; a new comment\r\nSTR_QUIT\r\nQuitter\r\nSTR_YES\r\nOui\r\n$\r\n"),
       "strings.fre: 2 strings (0 changed, 0 added, 0 removed) in N ms\r\n", false},
      {"the game's language, a string changed", "strings.fre", FrenchSource(u"Oui 2"),
       kChangedOneLine, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ScratchDir twin;
    WriteFileBytes(twin.File(step.file), step.source);
    WriteFileBytes(running.folder.File(step.file), step.source);
    running.expected += RunProgram(kTool, {}, twin.path).out + step.summary +
                        (step.told ? kToldLine : "");
    if (step.told)
      running.gameExpected += kGameChangedOne + "\nYES = Oui 2\n";
    EXPECT_TRUE(WaitForConsole(running.watch, running.expected, 10)) << running.watch.out;
    EXPECT_TRUE(WaitForOutput(running.game, running.gameExpected, 10)) << running.game.out;
    CollectOutput(running.watch, 600);
    CollectOutput(running.game, 0);
    EXPECT_EQ(Normalized(running.watch.out), running.expected);
    EXPECT_EQ(running.game.out, running.gameExpected);
  }
  EXPECT_EQ(StopProgram(running.watch), 0);
  EXPECT_EQ(StopProgram(running.game), 0);
  EXPECT_EQ(running.game.out, running.gameExpected + kGameClosedLine);
}

// The times the threads of process `pid` have gone to sleep or been put aside.
long long ContextSwitches(int pid) {
  long long switches = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const std::string& task : ListDir(tasks)) {
    std::istringstream status(ReadFileBytes(tasks + "/" + task + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos)
        switches += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return switches;
}

// A notified watch with nothing to do sleeps: none of its threads wakes up,
// also with the game told and the folder's own removal looked out for (in a
// folder whose parent is quiet too). It still notices a save.
TEST(WatchRunningTest, AnIdleWatchSleeps) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer's own thread wakes the process";
#endif
  OwnFolder folder;
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, folder.runtime.path)) << game.err;
  BackgroundProgram watch;
  ASSERT_TRUE(StartWatchIn(watch, folder, {"fre"})) << watch.out << watch.err;
  usleep(300 * 1000);
  const long long before = ContextSwitches(watch.pid);
  usleep(2000 * 1000);
  EXPECT_EQ(ContextSwitches(watch.pid), before);
  WriteFileBytes(folder.path + "/strings.fre", FrenchSource(u"Oui 2"));
  EXPECT_TRUE(WaitForOutput(watch, kChangedOneLine.substr(0, 40), 10)) << watch.out;
  EXPECT_EQ(StopProgram(watch), 0);
}

}  // namespace
