// gamewindow: a stand-in for the game. It opens the game's main window and,
// for each language message, loads that language's table from its folder and
// says what changed since the table it had before.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "notify/languages.h"
#include "source/utf8.h"
#include "table/key_order.h"
#include "table/table_diff.h"
#include "table/table_reader.h"
#include "tools/game_window.h"

namespace {

const char kProgram[] = "gamewindow";

const char kHelp[] =
    "Usage: gamewindow [options]\n"
    "Stands in for the game: opens a window of the game's class and, for each\n"
    "language message, loads bstrings.LANG from the current folder and prints\n"
    "what it loaded. Runs until it is interrupted (Ctrl+C).\n"
    "\n"
    "Options:\n"
    "  --show KEY print the value of string KEY (the identifier after STR_)\n"
    "             after each switch, as UTF-8\n"
    "  --hung     never take a message (for tests of a game that hangs)\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not be opened,\n"
    "2 for a usage error.\n";

// The table the game shows now, the last one that loaded. Before the first
// switch it has none, so every string of the first one counts as added.
EntryList g_shown;
// The table shown before it: a load goes into its memory, which is kept for that.
EntryList g_spare;
std::string g_showKey;  // empty: no --show
bool g_showing = false;

// A source with CR LF line ends leaves a carriage return at the end of every
// key and value; the game shows the text without it.
template <class Text>
Text WithoutLineEnd(Text text) {
  if (!text.empty() && text.back() == '\r')
    text.remove_suffix(1);
  return text;
}

// "KEY = value" for the --show key in `table`, found as the game looks keys
// up: in key order, A..Z counted as a..z.
std::string ShownString(const EntryList& table, const std::string& tableName) {
  for (const Entry& entry : table.entries) {
    if (CompareKeys(WithoutLineEnd(table.Key(entry)), g_showKey) == 0)
      return g_showKey + " = " + Utf8OfUnits(WithoutLineEnd(table.Value(entry)));
  }
  return g_showKey + " is not in " + tableName;
}

// Loads bstrings.<code> of language `index` and says how that went, then
// shows the new table; a table that does not load leaves the one shown before
// in place.
void SwitchToLanguage(int index) {
  const std::string code = kLanguageCodes[index];
  const std::string name = "bstrings." + code;
  std::string error;
  if (!ReadStringTableFile(name, g_spare, error)) {
    PrintGameLine("Could not load '" + name + "': " + error);
    return;
  }
  PrintGameLine("Switched to " + code + ": " + std::to_string(g_spare.size()) + " strings " +
                DescribeChanges(CompareEntryLists(g_shown, g_spare)));
  std::swap(g_shown, g_spare);
  if (g_showing)
    PrintGameLine(ShownString(g_shown, name));
}

bool IsLanguageMessage(uint32_t message, uint64_t wordParam, int64_t longParam) {
  return message >= kLanguageMessageBase && message < kLanguageMessageBase + kLanguageCount &&
         wordParam == kLanguageWordParam && longParam == kLanguageLongParam;
}

}  // namespace

void PrintGameLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int64_t HandleGameMessage(uint32_t message, uint64_t wordParam, int64_t longParam) {
  if (IsLanguageMessage(message, wordParam, longParam)) {
    SwitchToLanguage(static_cast<int>(message - kLanguageMessageBase));
  } else {
    PrintGameLine("Ignored message " + std::to_string(message) + " (word parameter " +
                  std::to_string(wordParam) + ", long parameter " + std::to_string(longParam) +
                  ")");
  }
  return 0;
}

int main(int argc, char** argv) {
  bool hung = false;
  std::string problem;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--hung") {
      hung = true;  // for tests: a game that never takes its messages
    } else if (argument == "--help" || argument == "-h") {
      return ShowHelp(kHelp);
    } else if (argument == "--version") {
      return ShowVersion(kProgram);
    } else if (TakeOptionValue(argc, argv, i, "--show", "", g_showKey, problem, "a key")) {
      if (!problem.empty())
        return UsageError(kProgram, problem);
      g_showing = true;
    } else {
      return UsageError(kProgram, "unknown option '" + argument + "'");
    }
  }
  std::string error;
  if (!OpenGameWindow(kGameWindowClass, error)) {
    std::fputs(("gamewindow: " + error + "\n").c_str(), stderr);
    return 1;
  }
  PrintGameLine(std::string("Window '") + kGameWindowClass + "' is open");
  RunGameWindow(hung);
  CloseGameWindow();
  PrintGameLine("Window closed");
  return 0;
}
