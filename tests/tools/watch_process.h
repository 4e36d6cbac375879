// End-to-end helpers around watchstrings: the programs, what buildstrings
// makes of a source in a folder of its own, and the watch started in a
// scratch folder with a private window directory.
#pragma once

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

inline void StartWatch(BackgroundProgram& watch, const ScratchDir& folder,
                       const ScratchDir& runtime, const std::vector<std::string>& args) {
  StartProgram(watch, kWatch, args, folder.path, WithRuntimeDir(runtime.path));
}
