// SwitchGameLanguage: the match against the language table, then the window
// search and the message, or the message box.
#include "notify/language_switch.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "base/key_fold.h"
#include "notify/languages.h"
#include "notify/window_system.h"

namespace {

const char kWindowMissingText[] = "Dravex window not found! Is it not running?";
const char kWindowMissingCaption[] = "Error";
const unsigned kMessageBoxStyle = 0;  // MB_OK: one OK button, no icon

}  // namespace

int LanguageIndex(const char* argument) {
  // The same comparison as the key order; only equality counts here. All five
  // codes are tested; they differ from one another, so at most one matches.
  const std::string text = argument;
  int index = -1;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (CompareKeys(text, kLanguageCodes[i]) == 0)
      index = i;
  }
  return index;
}

SendOutcome SendLanguageMessage(int index, int waitMilliseconds) {
  const auto start = std::chrono::steady_clock::now();
  WindowHandle window = FindTopLevelWindow(kGameWindowClass, waitMilliseconds);
  if (!window.found)
    return SendOutcome::kNoWindow;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  const int left = static_cast<int>(std::max<long long>(1, waitMilliseconds - spent));
  // The game's result is not read, only whether it answered.
  const bool answered =
      SendWindowMessage(window, kLanguageMessageBase + static_cast<uint32_t>(index),
                        kLanguageWordParam, kLanguageLongParam, left);
  ReleaseWindow(window);
  return answered ? SendOutcome::kAnswered : SendOutcome::kNoAnswer;
}

int SwitchGameLanguage(const char* argument) {
  int index = LanguageIndex(argument);
  if (index < 0)
    return 0;
  // Whatever the game does with the message, the result is 0.
  if (SendLanguageMessage(index, kSwitchWaitMilliseconds) != SendOutcome::kNoWindow)
    return 0;
  ShowMessageBox(kWindowMissingText, kWindowMissingCaption, kMessageBoxStyle);
  return -1;
}
