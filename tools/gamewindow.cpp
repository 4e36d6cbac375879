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
#include "table/entry.h"
#include "table/key_order.h"
#include "table/table_diff.h"
#include "table/table_reader.h"
#include "tools/game_window.h"

namespace {

const char kProgram[] = "gamewindow";

// The table the game shows now, the last one that loaded. Before the first
// switch it has none, so every string of the first one counts as added.
EntryList g_shown;
// The table shown before it: a load goes into its memory, which is kept for that.
EntryList g_spare;
std::string g_showKey;  // empty: no --show
bool g_showing = false;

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
  // The next load goes into the memory of this one's predecessor; after the
  // first there is none, and memory taken then would slow that load down.
  if (g_spare.block.capacity() < g_shown.block.size())
    g_spare.block.assign(g_shown.block.size(), 0);
  if (g_spare.entries.capacity() < g_shown.entries.size())
    g_spare.entries.assign(g_shown.entries.size(), Entry());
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

namespace {

struct Options {
  bool hung = false;  // for tests: a game that never takes its messages
};

Program GameWindowProgram(Options& options) {
  return Program{
      kProgram,
      "[options]",
      "Stands in for the game: opens a window of the game's class and, for each\n"
      "language message, loads bstrings.LANG from the current folder and prints\n"
      "what it loaded. Runs until it is interrupted (Ctrl+C).\n",
      {Option{0, "show", "KEY",
              "print the value of string KEY (the identifier after STR_)\n"
              "after each switch, as UTF-8",
              [](const std::string& value) {
                g_showKey = value;
                g_showing = true;
                return std::string();
              },
              "a key"},
       FlagOption(0, "hung", "never take a message (for tests of a game that hangs)",
                  options.hung)},
      "What it loads goes to standard output, errors to standard error.\n"
      "Exit status: 0 when the window was closed, 1 when it could not be opened,\n"
      "2 for a usage error.\n"};
}

int Run(Options& options, const Arguments& arguments) {
  if (!arguments.operands.empty())
    return UsageError(kProgram, "takes no operand, not '" + arguments.operands[0] + "'");
  std::string error;
  std::string note;
  const bool opened = OpenGameWindow(kGameWindowClass, error, note);
  if (!note.empty())
    WriteError(std::string(kProgram) + ": note: " + note + "\n");
  if (!opened) {
    Failure(kProgram, error);
    return 1;
  }
  PrintGameLine(std::string("Window '") + kGameWindowClass + "' is open");
  RunGameWindow(options.hung);
  CloseGameWindow();
  PrintGameLine("Window closed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, GameWindowProgram, Run);
}
