// gamewindow: a stand-in for the game. It opens the game's main window and,
// for each language message, loads that language's table from its folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "notify/languages.h"
#include "source/whole_file.h"
#include "table/string_table.h"
#include "table/table_reader.h"
#include "tools/game_window.h"
#include "version.h"

namespace {

const char kHelp[] =
    "Usage: gamewindow [options]\n"
    "Stands in for the game: opens a window of the game's class and, for each\n"
    "language message, loads bstrings.LANG from the current folder and prints\n"
    "what it loaded. Runs until it is interrupted (Ctrl+C).\n"
    "\n"
    "Options:\n"
    "  --hung     never take a message (for tests of a game that hangs)\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not be opened,\n"
    "2 for a usage error.\n";

// Loads bstrings.<code> of language `index` and says how that went.
std::string SwitchToLanguage(int index) {
  const std::string code = kLanguageCodes[index];
  const std::string name = "bstrings." + code;
  std::string bytes;
  std::string error;
  EntryList entries;
  if (!ReadWholeFile(name, bytes, error, kStringTableSizeLimit) ||
      !ReadStringTable(bytes.data(), bytes.size(), entries, error))
    return "Could not load '" + name + "': " + error;
  return "Switched to " + code + ": " + std::to_string(entries.size()) + " strings";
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
    PrintGameLine(SwitchToLanguage(static_cast<int>(message - kLanguageMessageBase)));
  } else {
    PrintGameLine("Ignored message " + std::to_string(message) + " (word parameter " +
                  std::to_string(wordParam) + ", long parameter " + std::to_string(longParam) +
                  ")");
  }
  return 0;
}

int main(int argc, char** argv) {
  bool hung = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hung") == 0) {
      hung = true;  // for tests: a game that never takes its messages
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("gamewindow %s\n", kProjectVersion);
      return 0;
    } else {
      std::fprintf(stderr, "gamewindow: unknown option '%s'\nTry 'gamewindow --help'.\n", argv[i]);
      return 2;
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
