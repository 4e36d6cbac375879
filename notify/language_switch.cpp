// SwitchGameLanguage: the match against the language table, then the window
// search and the message, or the message box.
#include "notify/language_switch.h"

#include <string>

#include "notify/languages.h"
#include "notify/window_system.h"
#include "table/key_fold.h"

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

int SwitchGameLanguage(const char* argument) {
  int index = LanguageIndex(argument);
  if (index < 0)
    return 0;
  WindowHandle window = FindTopLevelWindow(kGameWindowClass);
  if (window.found) {
    // The game's answer is not read: whatever it does, the result is 0.
    SendWindowMessage(window, kLanguageMessageBase + static_cast<uint32_t>(index),
                      kLanguageWordParam, kLanguageLongParam);
    ReleaseWindow(window);
    return 0;
  }
  ShowMessageBox(kWindowMissingText, kWindowMissingCaption, kMessageBoxStyle);
  return -1;
}
