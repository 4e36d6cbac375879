// watchstrings end to end: the real gamewindow and watchstrings in a scratch
// folder, the source saved as editors save it, and the console, the tables
// and the game's lines compared with what buildstrings gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"

namespace {

const std::string kWatch = WATCHSTRINGS_PATH;
const std::string kTool = BUILDSTRINGS_PATH;
const std::string kWatchingLine = "Watching for changes; Ctrl-C ends\r\n";
const std::string kToldLine = "Told the game to switch to fre\r\n";
const std::string kNoGameLine = "Game window not found; tables are up to date\r\n";
const std::string kChangedOneLine = "strings.fre: 2 strings (1 changed, 0 added, 0 removed) in N ms\r\n";
const std::string kGameChangedOneLine = "Switched to fre: 2 strings (1 changed, 0 added, 0 removed)\n";

// Long enough for a rebuild by polling (two looks at the folder and the
// debounce) on a loaded machine.
const int kRebuildSeconds = 5;

// The French source with CR LF line ends; YES has the value `yes`.
std::string FrenchSource(const std::u16string& yes) {
  return SourceFileBytes(u"STR_QUIT\r\nQuitter\r\nSTR_YES\r\n" + yes + u"\r\n$\r\n");
}

const std::string kEnglishSource = SourceFileBytes(u"STR_QUIT\nQuit\n$\n");

// The time a rebuild took, the one part of the console that varies.
std::string Normalized(const std::string& console) {
  static const std::regex kTime(" in [0-9]+ ms\r\n");
  return std::regex_replace(console, kTime, " in N ms\r\n");
}

struct Converted {
  std::string console;
  std::string table;
};

// What buildstrings prints and writes for `source` as the only strings.fre.
Converted BuildStringsOf(const std::string& source) {
  ScratchDir twin;
  WriteFileBytes(twin.File("strings.fre"), source);
  RunResult run = RunProgram(kTool, {}, twin.path);
  return {run.out, ReadFileBytes(twin.File("bstrings.fre"))};
}

// buildstrings' console for the folder `dir` as it is now, run on a copy.
std::string BuildStringsConsole(const std::string& dir) {
  ScratchDir twin;
  for (const std::string& name : ListDir(dir))
    WriteFileBytes(twin.File(name), ReadFileBytes(dir + "/" + name));
  return RunProgram(kTool, {}, twin.path).out;
}

void StartWatch(BackgroundProgram& watch, const ScratchDir& folder, const ScratchDir& runtime,
                const std::vector<std::string>& args) {
  StartProgram(watch, kWatch, args, folder.path, WithRuntimeDir(runtime.path));
}

// The ways editors save a file.
void SaveInPlace(const ScratchDir& folder, const std::string& bytes) {
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

void SaveByRename(const ScratchDir& folder, const std::string& bytes, const std::string& temp) {
  WriteFileBytes(folder.File(temp), bytes);
  ASSERT_EQ(rename(folder.File(temp).c_str(), folder.File("strings.fre").c_str()), 0);
}

void SaveThroughTemp(const ScratchDir& folder, const std::string& bytes) {
  SaveByRename(folder, bytes, ".goutputstream-X1Q2");
}

void SaveThroughSourceNamedTemp(const ScratchDir& folder, const std::string& bytes) {
  SaveByRename(folder, bytes, "strings.fre.tmp");
}

void SaveByDeleteAndCreate(const ScratchDir& folder, const std::string& bytes) {
  ASSERT_EQ(unlink(folder.File("strings.fre").c_str()), 0);
  usleep(20 * 1000);
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

void SaveInThreeQuickWrites(const ScratchDir& folder, const std::string& bytes) {
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"draft 1"));
  usleep(30 * 1000);
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"draft 2"));
  usleep(30 * 1000);
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

struct SaveMethod {
  const char* name;
  void (*save)(const ScratchDir&, const std::string&);
};

const SaveMethod kSaveMethods[] = {
    {"written in place", SaveInPlace},
    {"a temporary file renamed over it", SaveThroughTemp},
    {"a temporary strings.fre.tmp renamed over it", SaveThroughSourceNamedTemp},
    {"deleted and created again", SaveByDeleteAndCreate},
    {"three quick writes", SaveInThreeQuickWrites},
};

// Each save gives one rebuild, with buildstrings' console block and table,
// and one reload in the game that shows the new value.
void ExpectOneRebuildPerSave(const std::vector<std::string>& options, int settleMilliseconds) {
  ScratchDir folder;
  ScratchDir runtime;
  WriteFileBytes(folder.File("strings.eng"), kEnglishSource);
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"Oui"));
  const std::string startConsole = BuildStringsConsole(folder.path);
  BackgroundProgram game;
  ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--show", "YES"})) << game.err;
  BackgroundProgram watch;
  std::vector<std::string> args = options;
  args.push_back("fre");
  StartWatch(watch, folder, runtime, args);

  // At the start: every file as buildstrings converts it, then the game told.
  std::string expected = startConsole + kToldLine + kWatchingLine;
  std::string gameExpected =
      kGameReadyLine + "Switched to fre: 2 strings (0 changed, 2 added, 0 removed)\nYES = Oui\n";
  EXPECT_TRUE(WaitForOutput(watch, expected, kRebuildSeconds)) << watch.out << watch.err;
  EXPECT_TRUE(WaitForOutput(game, gameExpected, kRebuildSeconds)) << game.out;

  int saves = 0;
  for (const SaveMethod& method : kSaveMethods) {
    SCOPED_TRACE(method.name);
    const std::string number = std::to_string(++saves);
    const std::string source = FrenchSource(u"Oui \u2713 " + std::u16string(number.begin(), number.end()));
    const Converted want = BuildStringsOf(source);
    method.save(folder, source);
    expected += want.console + kChangedOneLine + kToldLine;
    gameExpected += kGameChangedOneLine + "YES = Oui \xE2\x9C\x93 " + number + "\n";
    EXPECT_TRUE(WaitForOutput(game, gameExpected, kRebuildSeconds)) << game.out;
    // Nothing else follows once the file is quiet.
    CollectOutput(watch, settleMilliseconds);
    CollectOutput(game, 0);
    EXPECT_EQ(Normalized(watch.out), expected);
    EXPECT_EQ(game.out, gameExpected);
    EXPECT_EQ(ReadFileBytes(folder.File("bstrings.fre")), want.table);
  }
  EXPECT_EQ(StopProgram(watch), 0);
  EXPECT_EQ(Normalized(watch.out), expected);
  EXPECT_EQ(watch.err, "");
  EXPECT_EQ(StopProgram(game), 0);
  EXPECT_EQ(game.out, gameExpected + kGameClosedLine);
  const std::vector<std::string> files = {"bstrings.eng", "bstrings.fre", "strings.eng",
                                          "strings.fre"};
  EXPECT_EQ(ListDir(folder.path), files);
}

TEST(WatchStringsTest, EachSaveGivesOneRebuildAndOneReload) {
  ExpectOneRebuildPerSave({}, 500);
}

TEST(WatchStringsTest, EachSaveGivesOneRebuildAndOneReloadWhenPolling) {
  ExpectOneRebuildPerSave({"--poll"}, 1200);
}

}  // namespace
