// The language switch end to end: buildstrings and the stand-in game run in
// one folder with a private window directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"
#include "unix_socket.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;
const std::string kMessageBoxLine = "Error: " + kMessageBoxText + "\n";

TEST(LanguageSwitchEndToEndTest, TheRunningGameLoadsTheNewTable) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteSwitchSources(folder);
  // An older table of one string: the game must see the new one of three.
  WriteFileBytes(folder.File("bstrings.spa"), OneStringTable());
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;

  RunResult run = RunProgram(kTool, {"spa"}, folder.path, WithRuntimeDir(runtime.path));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSwitchConversion);
  EXPECT_EQ(run.err, "");
  // The tool returns once the game has handled the message, so its line is there.
  EXPECT_TRUE(WaitForOutput(game, "Switched to spa: 3 strings (0 changed, 3 added, 0 removed)\n", 10)) << game.out;
  EXPECT_EQ(StopProgram(game), 0);
  // All three count as added, not two: the game compares with the strings it holds, and the
  // one-string table on disk was not among them.
  EXPECT_EQ(game.out, kGameReadyLine + "Switched to spa: 3 strings (0 changed, 3 added, 0 removed)\n" + kGameClosedLine);
  EXPECT_EQ(game.err, "");
}

TEST(LanguageSwitchEndToEndTest, OnlyTheFirstArgumentCountsAndOnlyACode) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteSwitchSources(folder);
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;
  struct Case {
    std::vector<std::string> args;
    std::string gameLine;  // empty: no message reaches the game
  };
  // The counts compare with the table the game loaded last: 2 strings for fre, then 1 for eng (1
  // changed, 1 removed), then 3 for spa (1 changed, 2 added). The refused arguments in between
  // leave that table alone. FrE shows that case does not matter, and english followed by eng that
  // a later argument does not step in.
  const Case cases[] = {
      {{"FrE", "spa"}, "Switched to fre: 2 strings (0 changed, 2 added, 0 removed)\n"},
      {{"ENG"}, "Switched to eng: 1 strings (1 changed, 0 added, 1 removed)\n"},
      {{}, ""},
      {{"english", "eng"}, ""},
      {{"spa "}, ""},
      {{""}, ""},
      {{"spa"}, "Switched to spa: 3 strings (1 changed, 2 added, 0 removed)\n"},
  };
  std::string expected = kGameReadyLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunResult run = RunProgram(kTool, c.args, folder.path, WithRuntimeDir(runtime.path));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kSwitchConversion);
    EXPECT_EQ(run.err, "");
    // The game's output only grows, so the expected text does too; a line caused by a refused
    // argument would break the exact comparison at the end.
    expected += c.gameLine;
    EXPECT_TRUE(WaitForOutput(game, expected, 10)) << game.out;
  }
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, expected + kGameClosedLine);
}

// `buildstrings spa` when no window is to be had: every table written, the
// same console bytes as a run without an argument, the message box line on
// standard error and the exit status 255 (-1).
void ExpectNoWindow(const std::string& runtimeDir) {
  // A new folder for each call, so the tables found below are from this run.
  ScratchDir folder;
  WriteSwitchSources(folder);
  RunResult run = RunProgram(kTool, {"spa"}, folder.path, WithRuntimeDir(runtimeDir));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, kSwitchConversion);
  EXPECT_EQ(run.err, kMessageBoxLine);
  EXPECT_EQ(ListDir(folder.path), kSwitchFiles);
  EXPECT_EQ(ReadFileBytes(folder.File("bstrings.eng")), SwitchEnglishTable());
}

TEST(LanguageSwitchEndToEndTest, NoGameRunning) {
  ScratchDir runtime;
  {
    SCOPED_TRACE("no window directory");
    // Has to come before the other blocks, which start a game or leave a socket in the same
    // runtime directory.
    ExpectNoWindow(runtime.path);
  }
  {
    SCOPED_TRACE("a game that has ended");
    BackgroundProgram game;
    ASSERT_TRUE(StartGame(game, runtime.path, runtime.path)) << game.out << game.err;
    ASSERT_EQ(StopProgram(game), 0);
    ExpectNoWindow(runtime.path);
  }
  {
    SCOPED_TRACE("a socket left behind by a game that was killed");
    ASSERT_TRUE(LeaveStaleSocket(GameSocket(runtime.path)));
    ExpectNoWindow(runtime.path);
  }
}

TEST(LanguageSwitchEndToEndTest, OnATerminalTheMessageBoxWaitsForEnter) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteSwitchSources(folder);
  RunOptions options = WithRuntimeDir(runtime.path);
  options.controllingTerminal = true;
  BackgroundProgram tool;
  StartProgram(tool, kTool, {"spa"}, folder.path, options);
  const std::string shown =
      "Error: Dravex window not found! Is it not running?\r\n[OK] Press Enter to close. ";
  ASSERT_TRUE(WaitForTerminal(tool, shown, 20)) << tool.terminal;
  EXPECT_EQ(tool.terminal, shown);
  // Time for a tool that does not wait to end, which the next check would then notice.
  usleep(300000);
  EXPECT_FALSE(HasEnded(tool));  // the box waits for its answer
  TypeOnTerminal(tool, "\n");
  EXPECT_EQ(WaitForEnd(tool, 20), 255);
  EXPECT_EQ(tool.out, kSwitchConversion);
  EXPECT_EQ(tool.err, "");
  // Only the beginning is compared, since the terminal may show more once Enter is typed.
  EXPECT_EQ(tool.terminal.compare(0, shown.size(), shown), 0) << tool.terminal;
}

TEST(LanguageSwitchEndToEndTest, NoSourceFilesAndTheSwitchStillRuns) {
  ScratchDir folder;
  ScratchDir runtime;
  RunResult alone = RunProgram(kTool, {"eng"}, folder.path, WithRuntimeDir(runtime.path));
  EXPECT_EQ(alone.status, 255);
  EXPECT_EQ(alone.out, "No string files in current directory\r\r\n");
  EXPECT_EQ(alone.err, kMessageBoxLine);

  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;
  RunResult run = RunProgram(kTool, {"eng"}, folder.path, WithRuntimeDir(runtime.path));
  // The switch counts as done once the message is handled: the game's failure to load the table
  // does not reach the exit status.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "No string files in current directory\r\r\n");
  EXPECT_EQ(run.err, "");
  const std::string line = "Could not load 'bstrings.eng': No such file or directory\n";
  EXPECT_TRUE(WaitForOutput(game, line, 10)) << game.out;
}

TEST(LanguageSwitchEndToEndTest, AGameInAnUnsafeDirectoryIsNoWindow) {
  ScratchDir folder;
  ScratchDir runtime;
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;
  {
    SCOPED_TRACE("the window directory is open to the group");
    // The game keeps running throughout this test, so the group's permissions are the only reason
    // to find no window.
    ASSERT_EQ(chmod(WindowDir(runtime.path).c_str(), 0750), 0);
    ExpectNoWindow(runtime.path);
    // Put back, so that the next block tests the link alone.
    ASSERT_EQ(chmod(WindowDir(runtime.path).c_str(), 0700), 0);
  }
  {
    SCOPED_TRACE("the window directory is a symbolic link to the game's");
    ScratchDir linked;
    ASSERT_EQ(symlink(WindowDir(runtime.path).c_str(), WindowDir(linked.path).c_str()), 0);
    ExpectNoWindow(linked.path);
  }
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, kGameReadyLine + kGameClosedLine);  // no message reached it
}

TEST(LanguageSwitchEndToEndTest, AWindowOfAnotherUserIsNoWindow) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run a listener as another user";
  ScratchDir runtime;
  // Made with mode 0700 by the user who runs the tool, so that the listener's user is what
  // differs.
  ASSERT_EQ(mkdir(WindowDir(runtime.path).c_str(), 0700), 0);
  // Bound in our directory, but listening as user 65534: the peer the tool sees.
  pid_t pid = ListenAsOtherUser(GameSocket(runtime.path));
  ASSERT_GT(pid, 0);
  ChildGuard guard(pid);
  ExpectNoWindow(runtime.path);
}

TEST(LanguageSwitchEndToEndTest, AGameThatNeverAnswersDoesNotHoldTheTool) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteSwitchSources(folder);
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--hung"})) << game.out << game.err;
  // The send gives up after its bounded wait; the result stays 0.
  RunResult run = RunProgram(kTool, {"spa"}, folder.path, WithRuntimeDir(runtime.path));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSwitchConversion);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(StopProgram(game), 0);
  // The hung game prints no switch line, although the tool ended with 0.
  EXPECT_EQ(game.out, kGameReadyLine + kGameClosedLine);
}

}  // namespace
