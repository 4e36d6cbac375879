// End-to-end helpers around watchstrings: the programs, what buildstrings
// makes of a source in a folder of its own, and the watch started in a
// scratch folder with a private window directory, alone or with the game.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"

const std::string kWatch = WATCHSTRINGS_PATH;
const std::string kTool = BUILDSTRINGS_PATH;
// Long enough for a rebuild by polling (two looks at the folder and the
// debounce) on a loaded machine.
const int kRebuildSeconds = 5;

struct Converted {
  std::string console;
  std::string table;
};

// What buildstrings prints and writes for `source` as the only strings.fre.
inline Converted BuildStringsOf(const std::string& source) {
  ScratchDir twin;
  WriteFileBytes(twin.File("strings.fre"), source);
  RunResult run = RunProgram(kTool, {}, twin.path);
  return {run.out, ReadFileBytes(twin.File("bstrings.fre"))};
}

// buildstrings' console for the folder `dir` as it is now, run on a copy.
inline std::string BuildStringsConsole(const std::string& dir) {
  ScratchDir twin;
  for (const std::string& name : ListDir(dir))
    WriteFileBytes(twin.File(name), ReadFileBytes(dir + "/" + name));
  return RunProgram(kTool, {}, twin.path).out;
}

// Waits until the watch's console, its times normalized, holds `text`, for
// at most `seconds`.
inline bool WaitForConsole(BackgroundProgram& watch, const std::string& text, int seconds) {
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (Normalized(watch.out).find(text) != std::string::npos)
      return true;
    CollectOutput(watch, 50);
  }
  return Normalized(watch.out).find(text) != std::string::npos;
}

// A strings folder of its own in a scratch folder, so that what happens to
// the folder itself can be tried, and nothing else goes on beside it.
struct OwnFolder {
  OwnFolder() : path(parent.File("strings")) {
    if (mkdir(path.c_str(), 0755) != 0)
      throw std::runtime_error("cannot make " + path);
    WriteFileBytes(path + "/strings.fre", FrenchSource(u"Oui"));
  }
  ScratchDir parent;
  ScratchDir runtime;
  std::string path;
};

// Starts the watch with `args` in `folder` and waits for its first lines.
inline bool StartWatchIn(BackgroundProgram& watch, const OwnFolder& folder,
                         const std::vector<std::string>& args) {
  StartProgram(watch, kWatch, args, folder.path, WithRuntimeDir(folder.runtime.path));
  return WaitForOutput(watch, kWatchingLine, 30);
}

// Runs `body` on a watch in a folder of its own, once notified and once polling.
inline void InOwnFolderBothWays(const std::function<void(OwnFolder&, BackgroundProgram&)>& body) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--poll"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    OwnFolder folder;
    BackgroundProgram watch;
    ASSERT_TRUE(StartWatchIn(watch, folder, options)) << watch.out << watch.err;
    body(folder, watch);
  }
}

inline void StartWatch(BackgroundProgram& watch, const ScratchDir& folder,
                       const ScratchDir& runtime, const std::vector<std::string>& args) {
  StartProgram(watch, kWatch, args, folder.path, WithRuntimeDir(runtime.path));
}

// The watch of a folder's sources with the game running and told of fre, both
// through their first lines, and what each has written so far.
struct WatchAndGame {
  ScratchDir folder;
  ScratchDir runtime;
  BackgroundProgram game;
  BackgroundProgram watch;
  std::string expected;      // the watch's console
  std::string gameExpected;  // the game's lines

  // Starts the game, showing `key`, and the watch with `options` and fre on
  // the sources put in `folder`: strings.fre has `strings` strings, and
  // `key`'s value is `shown`.
  void Start(const std::vector<std::string>& options, const std::string& key = "YES",
             const std::string& shown = "Oui", size_t strings = 2) {
    const std::string start = BuildStringsConsole(folder.path);
    ASSERT_TRUE(StartGame(game, folder.path, runtime.path, {"--show", key})) << game.err;
    std::vector<std::string> args = options;
    args.push_back("fre");
    StartWatch(watch, folder, runtime, args);
    expected = start + kToldLine + kWatchingLine;
    gameExpected = kGameReadyLine + "Switched to fre: " + std::to_string(strings) +
                   " strings (0 changed, " + std::to_string(strings) + " added, 0 removed)\n" +
                   key + " = " + shown + "\n";
    ASSERT_TRUE(WaitForOutput(watch, expected, 30)) << watch.out << watch.err;
    ASSERT_TRUE(WaitForOutput(game, gameExpected, 30)) << game.out;
  }

  // Ends both and checks that neither wrote more than expected.
  void End() {
    EXPECT_EQ(StopProgram(watch), 0);
    EXPECT_EQ(Normalized(watch.out), expected);
    EXPECT_EQ(watch.err, "");
    EXPECT_EQ(StopProgram(game), 0);
    EXPECT_EQ(game.out, gameExpected + kGameClosedLine);
  }
};
