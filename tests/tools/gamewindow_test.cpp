// The stand-in game on its own: its window socket and directory, its answer
// to each message, its table loading, and its clean end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"
#include "version.h"

namespace {

// Runs the built gamewindow as a separate process and judges it from outside: by the replies on
// its socket, its output, its exit status and the files it leaves. Scratch folders serve as its
// working folder, where the tables lie, and as its runtime directory, where the window directory
// appears. Tests of a running game start it, wait for the ready line, send requests and stop it,
// while the expected output grows step by step and is compared whole at the end. Refusals and
// command line answers come from runs that end by themselves.
const uid_t kOtherUser = kUnprivilegedUser;

// The worked example of the table format: NO = No, YES = Yes.
const std::string kTable = kYesNoTable;

// One game serves all the cases, so their order matters: the counts in a "Switched to" line
// compare with the table loaded before. The first load adds 2 strings, and the last, after the
// failed loads, must find the same 2 and report 0 added.
TEST(GameWindowTest, HandlesEachMessageAndAnswersIt) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteFileBytes(folder.File("bstrings.eng"), kTable);
  WriteFileBytes(folder.File("bstrings.ita"), "not a table");
  // Cut to 30 bytes, the table still names a value offset of 32, which is what the expected error
  // reports. No bstrings.fre is written at all, so message 1075 meets a file that does not exist.
  WriteFileBytes(folder.File("bstrings.ger"), kTable.substr(0, 30));
  ASSERT_EQ(mkdir(folder.File("bstrings.spa").c_str(), 0755), 0);
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;

  struct stat info;
  ASSERT_EQ(lstat(WindowDir(runtime.path).c_str(), &info), 0);
  // The mask keeps the set-id and sticky bits in the comparison and drops the file type. The
  // runtime folder was empty, so the game itself made the directory with this mode.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat(GameSocket(runtime.path).c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));

  struct Case {
    std::string request;
    // Empty when the window closes the connection without an answer, as it does for a short
    // request.
    std::string reply;
    std::string line;  // empty: the game prints nothing
  };
  // Built by count, because a literal of NUL characters would end at its first one. A complete
  // request gets these eight bytes even when its message is ignored or its load fails.
  const std::string zero(8, '\0');
  const Case cases[] = {
      {WindowRequestBytes(1074, 0, 173), zero,
       "Switched to eng: 2 strings (0 changed, 2 added, 0 removed)"},
      {WindowRequestBytes(1075, 0, 173), zero,
       "Could not load 'bstrings.fre': No such file or directory"},
      {WindowRequestBytes(1076, 0, 173), zero,
       "Could not load 'bstrings.ita': not a string table (bad magic)"},
      {WindowRequestBytes(1077, 0, 173), zero,
       "Could not load 'bstrings.ger': entry 1: value offset 32 is beyond the end of the file"},
      {WindowRequestBytes(1078, 0, 173), zero, "Could not load 'bstrings.spa': Is a directory"},
      {WindowRequestBytes(1073, 0, 173), zero,
       "Ignored message 1073 (word parameter 0, long parameter 173)"},
      {WindowRequestBytes(1079, 0, 173), zero,
       "Ignored message 1079 (word parameter 0, long parameter 173)"},
      {WindowRequestBytes(1074, 1, 173), zero,
       "Ignored message 1074 (word parameter 1, long parameter 173)"},
      {WindowRequestBytes(1074, 0, -173), zero,
       "Ignored message 1074 (word parameter 0, long parameter -173)"},
      {WindowRequestBytes(1074, 0, 173).substr(0, 5), "", "Ignored a short request of 5 bytes"},
      {"", "", ""},  // a look whether the window is there
      // The same table again, after loads that failed and left it in place.
      {WindowRequestBytes(1074, 0, 173) + "extra", zero,
       "Switched to eng: 2 strings (0 changed, 0 added, 0 removed)"},
  };
  std::string expected = kGameReadyLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AskWindow(GameSocket(runtime.path), c.request), c.reply);
    // A case without a line has nothing to wait for; output it should not have caused shows in the
    // comparison after the stop.
    if (!c.line.empty()) {
      expected += c.line + "\n";
      EXPECT_TRUE(WaitForOutput(game, expected, 10)) << game.out;
    }
  }
  // The closing line is printed on the way out, so the game has to be stopped before its whole
  // output is compared.
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, expected + kGameClosedLine);
  EXPECT_EQ(game.err, "");
  EXPECT_FALSE(PathExists(GameSocket(runtime.path)));
  // The window directory outlives the window; just the socket in it is removed.
  EXPECT_TRUE(PathExists(WindowDir(runtime.path)));
}

TEST(GameWindowTest, RefusesAWindowDirectoryThatIsNotSafe) {
  ScratchDir folder;
  ScratchDir runtime;
  struct Case {
    const char* name;
    std::string runtimeDir;
    std::string error;
  };
  // One runtime directory for each fault, so that a refusal can have one reason only.
  ScratchDir open, linked, foreign;
  ASSERT_EQ(mkdir(WindowDir(open.path).c_str(), 0700), 0);
  // The umask can take bits away from the mode given to mkdir but not from chmod, so 0755 is set
  // in a second step.
  ASSERT_EQ(chmod(WindowDir(open.path).c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.File("private").c_str(), 0700), 0);
  // The link leads to a private 0700 folder, which would pass by itself: the link is the sole
  // reason to refuse.
  ASSERT_EQ(symlink(folder.File("private").c_str(), WindowDir(linked.path).c_str()), 0);
  std::vector<Case> cases = {
      {"open to others", open.path, WindowDir(open.path) + " is open to group or others (mode 0755)"},
      {"a symbolic link", linked.path, WindowDir(linked.path) + " is a symbolic link"},
      {"no runtime directory", runtime.File("gone"),
       "cannot create " + WindowDir(runtime.File("gone")) + ": No such file or directory"},
  };
  // Giving a directory to another user needs root, so this case is left out of other runs.
  if (geteuid() == 0) {
    ASSERT_EQ(mkdir(WindowDir(foreign.path).c_str(), 0700), 0);
    ASSERT_EQ(chown(WindowDir(foreign.path).c_str(), kOtherUser, kOtherUser), 0);
    // The number is written out and has to agree with the value of kOtherUser.
    cases.push_back({"another user's", foreign.path, WindowDir(foreign.path) + " belongs to user 65534"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = RunProgram(kGameWindow, {}, folder.path, WithRuntimeDir(c.runtimeDir));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "gamewindow: " + c.error + "\n");
  }
  // A game that followed the link would have left its socket in here.
  EXPECT_TRUE(ListDir(folder.File("private")).empty());
}

TEST(GameWindowTest, OneWindowOfTheClassAndAStaleSocketIsTakenOver) {
  ScratchDir folder;
  ScratchDir runtime;
  // No game has run here yet, so the directory the stale socket needs is made by hand, with the
  // mode the game accepts.
  ASSERT_EQ(mkdir(WindowDir(runtime.path).c_str(), 0700), 0);
  ASSERT_TRUE(LeaveStaleSocket(GameSocket(runtime.path)));
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path)) << game.out << game.err;

  RunResult second = RunProgram(kGameWindow, {}, folder.path, WithRuntimeDir(runtime.path));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "gamewindow: a window of class 'D3D Window' is already open at " +
                            GameSocket(runtime.path) + "\n");

  // The first window is still there and still answers.
  EXPECT_EQ(AskWindow(GameSocket(runtime.path), WindowRequestBytes(1, 0, 0)), std::string(8, '\0'));
  // The refused second start must leave no line in the first game's output and must not take its
  // socket away; the first game removes that itself when it stops.
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, kGameReadyLine + "Ignored message 1 (word parameter 0, long parameter 0)\n" +
                          kGameClosedLine);
  EXPECT_FALSE(PathExists(GameSocket(runtime.path)));
}

// --show: after each switch, the value of one string as UTF-8, looked up as
// keys are ordered (A..Z as a..z) and without the line end a CR LF source leaves.
TEST(GameWindowTest, ShowsOneStringAfterEachSwitch) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteFileBytes(folder.File("strings.eng"),
                 SourceFileBytes(u"STR_TITLE\r\nDravex\r\nSTR_QUIT\r\nQuit\r\n$\r\n"));
  WriteFileBytes(folder.File("strings.fre"),
                 SourceFileBytes(u"STR_TITLE\r\nDravex \u2014 l'\u00E9t\u00E9\r\nSTR_QUIT\r\nQuitter\r\n$\r\n"));
  WriteFileBytes(folder.File("strings.ita"), SourceFileBytes(u"STR_OTHER\r\nAltro\r\n$\r\n"));
  // U+1F600 is a surrogate pair in the source and four bytes in UTF-8. The lone surrogate D800 has
  // no UTF-8 form and is expected as U+FFFD, the bytes EF BF BD.
  WriteFileBytes(folder.File("strings.spa"),
                 SourceFileBytes(u"STR_TITLE\nJuego \U0001F600 \xD800!\n$\n"));
  ASSERT_EQ(RunProgram(BUILDSTRINGS_PATH, {}, folder.path).status, 0);
  BackgroundProgram game;
  // The source says STR_TITLE; the key is given without the prefix and in other letter case, and
  // the game prints it back as it was given.
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--show", "Title"})) << game.err;
  struct Case {
    uint32_t message;
    std::string lines;
  };
  // Counts compare with the last table that loaded. German has no file, so Italian stays in place,
  // and the Spanish load reports 1 added and 1 removed against it, not against French.
  const Case cases[] = {
      {1074, "Switched to eng: 2 strings (0 changed, 2 added, 0 removed)\nTitle = Dravex\n"},
      {1075, "Switched to fre: 2 strings (2 changed, 0 added, 0 removed)\n"
             "Title = Dravex \xE2\x80\x94 l'\xC3\xA9t\xC3\xA9\n"},
      {1076, "Switched to ita: 1 strings (0 changed, 1 added, 2 removed)\n"
             "Title is not in bstrings.ita\n"},
      {1077, "Could not load 'bstrings.ger': No such file or directory\n"},
      {1078, "Switched to spa: 1 strings (0 changed, 1 added, 1 removed)\n"
             "Title = Juego \xF0\x9F\x98\x80 \xEF\xBF\xBD!\n"},
  };
  std::string expected = kGameReadyLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(AskWindow(GameSocket(runtime.path), WindowRequestBytes(c.message, 0, 173)),
              std::string(8, '\0'));
    expected += c.lines;
    EXPECT_TRUE(WaitForOutput(game, expected, 10)) << game.out;
  }
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, expected + kGameClosedLine);
}

// A runtime directory too deep for a socket path: the game says so and opens
// its window in the other directory, where buildstrings finds it.
TEST(GameWindowTest, ARuntimeDirectoryTooLongForASocketStillMeets) {
  ScratchDir folder;
  ScratchDir runtime;
  std::string deep = runtime.path;
  // Grows by 19 characters a turn to at least 120, more than the 108 bytes a Unix socket address
  // holds on Linux. The folders are made level by level, since mkdir makes no parents.
  while (deep.size() < 120) {
    deep += "/a-folder-deep-down";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  WriteFileBytes(folder.File("strings.fre"), SourceFileBytes(u"STR_YES\nOui\n$\n"));
  BackgroundProgram game;
  StartProgram(game, kGameWindow, {}, folder.path, WithRuntimeDir(deep));
  const std::string fallback = "/tmp/winmsg-" + std::to_string(geteuid());
  // The fallback directory depends on the user id alone, so two test runs of one user share it. A
  // window that is already open there says nothing about this game, hence the skip.
  if (!WaitForOutput(game, kGameReadyLine, 20) && game.err.find("is already open at") != std::string::npos)
    GTEST_SKIP() << "another game has the window in " << fallback << " (a second test run?)";
  ASSERT_NE(game.out.find(kGameReadyLine), std::string::npos) << game.out << game.err;
  const std::string note =
      "gamewindow: note: XDG_RUNTIME_DIR is too long for a socket path in it (";
  // The start and the end of the note are checked apart; what stands between them in the
  // parentheses is left open.
  EXPECT_EQ(game.err.compare(0, note.size(), note), 0) << game.err;
  EXPECT_NE(game.err.find("; the window is in " + fallback + " instead\n"), std::string::npos)
      << game.err;
  EXPECT_FALSE(PathExists(WindowDir(deep)));
  // The tool gets the same runtime directory as the game and must arrive at the same fallback on
  // its own; the switch in the game's output proves that they met.
  RunResult tool = RunProgram(BUILDSTRINGS_PATH, {"fre"}, folder.path, WithRuntimeDir(deep));
  EXPECT_EQ(tool.status, 0) << tool.err;
  EXPECT_TRUE(WaitForOutput(game, "Switched to fre: 1 strings", 10)) << game.out;
  EXPECT_EQ(StopProgram(game), 0);
}

TEST(GameWindowTest, HelpListsEveryOption) {
  ScratchDir folder;
  RunResult help = RunProgram(kGameWindow, {"--help"}, folder.path);
  EXPECT_EQ(help.status, 0);
  // The line feed and the indent tie the match to the start of an option's own line, so a mention
  // in running text does not count.
  for (const char* option :
       {"\n      --show KEY ", "\n      --hung ", "\n  -h, --help ", "\n  -V, --version "})
    EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
  RunResult missing = RunProgram(kGameWindow, {"--show"}, folder.path);
  // Status 2 stands for a wrong command line; a window that cannot be opened gives 1.
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "gamewindow: --show needs a key\nTry 'gamewindow --help'.\n");
}

TEST(GameWindowTest, CommandLineOptionsAnswerWithoutOpeningAWindow) {
  ScratchDir folder;
  ScratchDir runtime;
  const std::string version = std::string("gamewindow ") + kProjectVersion + "\n";
  // The arguments with %s show that what the user typed is printed as it is and not taken as a
  // format.
  const struct {
    std::vector<std::string> args;
    std::string out;  // the whole output; for --help its first line
    std::string err;
    int status;
  } cases[] = {
      {{"--version"}, version, "", 0},
      {{"--hung", "--version"}, version, "", 0},
      {{"--help"}, "Usage: gamewindow [options]\n", "", 0},
      {{"-h"}, "Usage: gamewindow [options]\n", "", 0},
      {{"-V"}, version, "", 0},
      {{"%s"}, "", "gamewindow: takes no operand, not '%s'\nTry 'gamewindow --help'.\n", 2},
      {{"--%s"}, "", "gamewindow: unknown option '--%s'\nTry 'gamewindow --help'.\n", 2},
      {{"--version=1"}, "", "gamewindow: --version takes no value\nTry 'gamewindow --help'.\n",
       2},
      {{"eng"}, "", "gamewindow: takes no operand, not 'eng'\nTry 'gamewindow --help'.\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult run = RunProgram(kGameWindow, c.args, folder.path, WithRuntimeDir(runtime.path));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    if (c.args[0] == "--help" || c.args[0] == "-h") {
      EXPECT_EQ(run.out.compare(0, c.out.size(), c.out), 0) << run.out;
      for (const char* option : {"\n      --hung ", "\n  -h, --help ", "\n  -V, --version "})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    // Holds for the wrong command lines too: the arguments are dealt with before the window
    // directory is made.
    EXPECT_FALSE(PathExists(WindowDir(runtime.path)));
  }
}

}  // namespace
