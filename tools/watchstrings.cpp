// watchstrings: converts the source string files of the current folder, then
// rebuilds each one that is saved and tells the running game to reload it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/key_fold.h"
#include "cli/command_line.h"
#include "console/console.h"
#include "notify/language_switch.h"
#include "notify/languages.h"
#include "source/listing.h"
#include "watch/debounce.h"
#include "watch/folder_watch.h"
#include "watch/game_messenger.h"
#include "watch/output.h"
#include "watch/rebuild.h"

namespace {

const char kProgram[] = "watchstrings";

const int kDefaultDebounce = 150;
// Editors that delete a file and create it again may take a while in
// between: a source that is gone is taken for removed only this much later.
const int kRemovedAfterMilliseconds = 1000;
const int kLongestDebounce = 60000;

struct Options {
  int debounce = kDefaultDebounce;
  bool poll = false;
  int language = -1;  // the language index of LANG, -1 without it
};

// A whole number from 0 to kLongestDebounce, or -1.
int ParseMilliseconds(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  int value = std::atoi(text.c_str());
  return value <= kLongestDebounce ? value : -1;
}

Program WatchProgram(Options& options) {
  return Program{
      kProgram,
      "[options] [LANG]",
      "Converts every strings.* file of the current folder as buildstrings does,\n"
      "then watches the folder: each source file that is created, changed or\n"
      "replaced is converted again once it has been quiet for a moment, with a\n"
      "summary line. With LANG (eng, fre, ita, ger or spa) the running game is\n"
      "told to switch to LANG at the start and whenever the strings of\n"
      "bstrings.LANG change, so that it loads them; when it is not running, or\n"
      "does not answer within 2 s, the watch goes on. Only strings.LANG names are\n"
      "sources: backups and temporary files (names ending in ~, .bak, .tmp or\n"
      ".swp, or with a second dot, as strings.fre.Xq3T9a) and the tables are not\n"
      "watched.\n"
      "A source that looks half-saved (its end line gone, empty, or most of its\n"
      "strings gone) is held back until it has stayed so for 2 s, one that\n"
      "another program has open for writing for up to 10 s. A source that cannot\n"
      "be read, is in the wrong encoding or whose table cannot be written keeps\n"
      "its old table, and the game is not told. Ctrl-C converts the saves still\n"
      "waiting, or says which it did not, and ends the watch, never in the middle\n"
      "of a table write; a second Ctrl-C ends it at once.\n",
      {Option{0, "debounce", "MS",
              "wait until a file has been quiet for MS milliseconds\n(default 150)",
              [&options](const std::string& value) {
                options.debounce = ParseMilliseconds(value);
                if (options.debounce >= 0)
                  return std::string();
                return "--debounce needs a number of milliseconds from 0 to " +
                       std::to_string(kLongestDebounce) + ", not '" + value + "'";
              },
              "a number of milliseconds"},
       FlagOption(0, "poll",
                  "look at the folder every 500 ms instead of being told of\n"
                  "changes by the system",
                  options.poll)},
      "The conversions' console text (as buildstrings writes it) and the summary\n"
      "lines go to standard output, notes and errors to standard error.\n"
      "Exit status: 0 when ended by Ctrl-C, SIGINT, SIGTERM or SIGHUP; 2 for a\n"
      "usage error, or when the folder cannot be watched, is removed or is\n"
      "moved away.\n"};
}

// LANG, or a usage error's message.
std::string TakeOperands(const Arguments& arguments, Options& options) {
  if (arguments.operands.size() > 1)
    return "only one LANG may be given, not also '" + arguments.operands[1] + "'";
  if (arguments.operands.empty())
    return "";
  const std::string& language = arguments.operands[0];
  options.language = LanguageIndex(language.c_str());
  if (options.language < 0)
    return "'" + language + "' is not a language code (eng, fre, ita, ger or spa)";
  return "";
}

// The output a reader has not taken yet beyond which no more files are
// converted until it shrinks: a standard output that nobody reads must not
// fill the memory.
const size_t kOutputBacklog = size_t(256) << 20;
// How long the end of the watch waits for standard output to take more bytes.
const int kFinishOutputMilliseconds = 200;

// True when `name` is the source of the table that the game shows: the one
// of LANG.
bool IsShownSource(const std::string& name, int language) {
  return language >= 0 && EqualsFolded(name, std::string("strings.") + kLanguageCodes[language]);
}

// The files whose saves are waiting: their changes, the last one of each,
// and whether a hold of theirs has been said.
struct Waiting {
  PendingChanges pending;                        // when the quiet period of each began
  std::map<std::string, long long> lastChange;   // the last change seen of a save
  std::map<std::string, long long> missingSince;
  std::set<std::string> heldSaid;

  void Changed(const std::string& name, long long now) {
    NoteChange(pending, name, now);
    lastChange[name] = now;
  }
  // Looks at `name` again `in` milliseconds after `now` without a change of its own.
  void LookAgain(const std::string& name, long long now, long long in, int quiet) {
    NoteChange(pending, name, now + in - quiet);
  }
  void Done(const std::string& name) {
    lastChange.erase(name);
    heldSaid.erase(name);
  }
  // The saves still waiting, of files that are there.
  std::vector<std::string> Saves() const {
    std::vector<std::string> saves;
    for (const auto& save : lastChange) {
      if (StampFile(save.first).exists)
        saves.push_back(save.first);
    }
    return saves;
  }
};

// "1 save not converted: strings.fre" for the saves a stop leaves behind.
void SayNotConverted(const Waiting& waiting) {
  const std::vector<std::string> saves = waiting.Saves();
  if (saves.empty())
    return;
  std::string line = std::to_string(saves.size()) + (saves.size() == 1 ? " save" : " saves") +
                     " not converted:";
  for (size_t i = 0; i < saves.size(); ++i)
    line += (i == 0 ? " " : ", ") + saves[i];
  PrintLine(line);
}

// Takes the file `name`, quiet since `now`, through its turn. The game is told
// as soon as the table it shows is written, when that differs from the one
// before or the game may not have taken the last one, unless the watch is
// ending (`stopping`).
void TakeQuietFile(const std::string& name, long long now, int quiet, const Options& options,
                   bool stopping, ConvertedFiles& converted, Waiting& waiting) {
  if (!StampFile(name).exists) {
    const long long since = waiting.missingSince.emplace(name, now).first->second;
    if (now - since < kRemovedAfterMilliseconds) {
      waiting.LookAgain(name, since, kRemovedAfterMilliseconds, quiet);
      return;
    }
  }
  waiting.missingSince.erase(name);
  const auto change = waiting.lastChange.find(name);
  // A second look at a file that has not changed holds nothing back.
  const long long quietFor = change == waiting.lastChange.end() ? kWriterHoldMilliseconds
                                                                : now - change->second;
  const bool shown = IsShownSource(name, options.language) && !stopping;
  const auto written = [shown](bool differs) {
    if (shown && (differs || !GameIsUpToDate()))
      TellGame(true);
  };
  HandOverConsole();
  const RebuildResult result = RebuildSourceFile(name, converted, quietFor, written);
  switch (result.outcome) {
    case RebuildOutcome::kHeldBack:
      // Its turn ended after the "Processing" line, which is not shown.
      DropConsole();
      if (waiting.heldSaid.insert(name).second)
        PrintLine(name + ": " + result.heldBack);
      waiting.LookAgain(name, now, result.lookAgainIn, quiet);
      break;
    case RebuildOutcome::kChangedWhileRead:
      waiting.Changed(name, SteadyMilliseconds());
      break;
    case RebuildOutcome::kRebuilt:
    case RebuildOutcome::kUnchanged:
      waiting.Done(name);
      if (result.lookAgain)
        waiting.LookAgain(name, SteadyMilliseconds(), quiet, quiet);
      break;
    case RebuildOutcome::kKept:
    case RebuildOutcome::kRemoved:
      waiting.Done(name);
      break;
  }
  HandOverConsole();
  // The game's line follows the summary.
  if (shown)
    ReleaseGameLine();
}

// The watch after the first conversion: waits for changes, lets each changed
// file become quiet, rebuilds it and tells the game. A first stop request
// lets the saves that are waiting be converted once they are quiet, a second
// one ends the watch at once. Returns the exit status.
int Watch(FolderWatch* watch, const Options& options, ConvertedFiles& converted) {
  // Polling sees a change only at its next look, and a file is known to be
  // quiet only at the look after that.
  const int quiet = options.debounce + (FolderWatchPolls(watch) ? kPollMilliseconds : 0);
  Waiting waiting;
  long long stopBy = -1;  // once a stop was requested: when the watch ends at the latest
  for (;;) {
    std::vector<std::string> names;
    bool everything = false;
    std::string error;
    const long long started = SteadyMilliseconds();
    const bool backlogged = OutputWaiting() > kOutputBacklog;
    int timeout = backlogged ? 100 : MillisecondsUntilQuiet(waiting.pending, started, quiet);
    if (stopBy >= 0) {
      const int left = static_cast<int>(std::max(0LL, stopBy - started));
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    WatchStatus status = WaitForChanges(watch, timeout, names, everything, error);
    const long long now = SteadyMilliseconds();
    switch (status) {
      case WatchStatus::kStopped:
        if (stopBy >= 0) {
          SayNotConverted(waiting);
          return 0;
        }
        // Saves that the system told of but that are not taken yet, or
        // that a look has not seen yet, are waiting too.
        if (WaitForChanges(watch, 0, names, everything, error) == WatchStatus::kStopped) {
          SayNotConverted(waiting);
          return 0;
        }
        LookNow(watch, names);
        stopBy = now + quiet;
        break;
      case WatchStatus::kFolderGone:
        return Failure(kProgram, "error: the watched folder has been removed");
      case WatchStatus::kFolderMoved:
      case WatchStatus::kFailed:
        return Failure(kProgram, "error: " + error);
      case WatchStatus::kChanges:
      case WatchStatus::kTimeout:
        break;
    }
    // Changes were lost: every file there is, and every file the watch
    // knows, may have changed, or gone.
    if (everything) {
      ListSourceFiles(names);
      for (const auto& file : converted)
        names.push_back(file.first);
    }
    for (const std::string& name : names) {
      if (IsWatchedName(name) || converted.count(name) > 0)
        waiting.Changed(name, now);
    }
    if (!backlogged) {
      for (const std::string& name : TakeQuietFiles(waiting.pending, now, quiet))
        TakeQuietFile(name, now, quiet, options, stopBy >= 0, converted, waiting);
    }
    if (stopBy >= 0) {
      // The watch ends once no save waits but those held back, or at the time set.
      bool waits = false;
      for (const std::string& name : waiting.Saves())
        waits = waits || waiting.heldSaid.count(name) == 0;
      if (!waits || now >= stopBy) {
        SayNotConverted(waiting);
        return 0;
      }
    }
  }
}

// The game told at the start, and its answer awaited (a stop ends the wait),
// so that the watch's line follows it.
void TellGameAtStart() {
  HandOverConsole();
  TellGame();
  while (!WaitForGameAnswer(50)) {
    if (StopRequested())
      return;
  }
}

int Run(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  ConsoleInit();
  InstallStopRequest();
  StartOutput();
  // The watch starts before the first conversion, so that no save made
  // during it goes unseen.
  std::string note;
  std::string error;
  const std::unique_ptr<FolderWatch, void (*)(FolderWatch*)> watch(
      OpenFolderWatch(options.poll, note, error), CloseFolderWatch);
  if (!watch) {
    return Failure(kProgram, "error: " + error);
  }
  if (!note.empty())
    WriteError(std::string(kProgram) + ": note: " + note + "; looking at the folder every " +
               std::to_string(kPollMilliseconds) + " ms instead\n");
  ConvertedFiles converted;
  ConvertAllSources(converted, HandOverConsole);
  if (!StopRequested() && options.language >= 0) {
    StartGameMessenger(options.language);
    TellGameAtStart();
  }
  int status = 0;
  if (!StopRequested()) {
    PrintLine("Watching for changes; Ctrl-C ends");
    HandOverConsole();
    status = Watch(watch.get(), options, converted);
  }
  FinishOutput(kFinishOutputMilliseconds);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, WatchProgram, Run);
}
