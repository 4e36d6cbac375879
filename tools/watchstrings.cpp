// watchstrings: converts the source string files of the current folder, then
// rebuilds each one that is saved and tells the running game to reload it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "console/console.h"
#include "notify/language_switch.h"
#include "notify/languages.h"
#include "source/listing.h"
#include "watch/debounce.h"
#include "watch/folder_watch.h"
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
      "then told to switch to LANG, so that it loads the new tables; when it is\n"
      "not running, the watch goes on. Backups and temporary files (names ending\n"
      "in ~, .bak, .tmp or .swp) and the tables are not watched.\n"
      "A source that cannot be read, is in the wrong encoding or whose table\n"
      "cannot be written keeps its old table, and the game is not told. Ctrl-C\n"
      "ends the watch, never in the middle of a table write.\n",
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
      "usage error, or when the folder cannot be watched or is removed.\n"};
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

// Tells the game to show `language`, which makes it load that table again.
void TellGame(int language) {
  if (SendLanguageMessage(language))
    PrintLine(std::string("Told the game to switch to ") + kLanguageCodes[language]);
  else
    PrintLine("Game window not found; tables are up to date");
}

// The watch after the first conversion: waits for changes, lets each changed
// file become quiet, rebuilds it and tells the game. Returns the exit status.
int Watch(FolderWatch* watch, const Options& options, ConvertedFiles& converted) {
  // Polling sees a change only at its next look, and a file is known to be
  // quiet only at the look after that.
  const int quiet = options.debounce + (FolderWatchPolls(watch) ? kPollMilliseconds : 0);
  PendingChanges pending;
  std::map<std::string, long long> missingSince;
  for (;;) {
    std::vector<std::string> names;
    bool everything = false;
    std::string error;
    const long long started = SteadyMilliseconds();
    WatchStatus status = WaitForChanges(
        watch, MillisecondsUntilQuiet(pending, started, quiet), names, everything, error);
    const long long now = SteadyMilliseconds();
    switch (status) {
      case WatchStatus::kStopped:
        return 0;
      case WatchStatus::kFolderGone:
        return Failure(kProgram, "error: the watched folder has been removed");
      case WatchStatus::kFailed:
        return Failure(kProgram, "error: " + error);
      case WatchStatus::kChanges:
      case WatchStatus::kTimeout:
        break;
    }
    if (everything)
      ListSourceFiles(names);
    for (const std::string& name : names) {
      if (IsWatchedName(name))
        NoteChange(pending, name, now);
    }
    bool rebuilt = false;
    for (const std::string& name : TakeQuietFiles(pending, now, quiet)) {
      if (StopRequested())
        break;
      if (!StampFile(name).exists) {
        const long long since = missingSince.emplace(name, now).first->second;
        if (now - since < kRemovedAfterMilliseconds) {
          NoteChange(pending, name, since + kRemovedAfterMilliseconds - quiet);
          continue;
        }
      }
      missingSince.erase(name);
      RebuildOutcome outcome = RebuildSourceFile(name, converted);
      if (outcome == RebuildOutcome::kChangedWhileRead)
        NoteChange(pending, name, SteadyMilliseconds());
      rebuilt = rebuilt || outcome == RebuildOutcome::kRebuilt;
    }
    if (rebuilt && options.language >= 0 && !StopRequested())
      TellGame(options.language);
    ConsoleFlush();
  }
}

int Run(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  ConsoleInit();
  InstallStopRequest();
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
  ConvertAllSources(converted);
  if (!StopRequested() && options.language >= 0)
    TellGame(options.language);
  if (!StopRequested())
    PrintLine("Watching for changes; Ctrl-C ends");
  ConsoleFlush();
  const int status = StopRequested() ? 0 : Watch(watch.get(), options, converted);
  ConsoleFlush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, WatchProgram, Run);
}
