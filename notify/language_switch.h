// The language switch: tells the running game which language to show.
#pragma once

// The index of `argument` in the language table, or -1 when it is no language
// code. Codes are matched whole, with A..Z counted as a..z and nothing else mapped.
int LanguageIndex(const char* argument);

enum class SendOutcome {
  kAnswered,  // the game's window handled the message
  kNoWindow,  // there is no such window
  kNoAnswer,  // the window did not handle it in time, or is hung
};

// Sends the game's window the message of language `index` (0..4) and waits
// until it is handled, at most `waitMilliseconds` in all; nothing is shown.
SendOutcome SendLanguageMessage(int index, int waitMilliseconds);

// When `argument` is a language code, sends the game's window the message of
// that language and returns 0, or shows the message box "Dravex window not
// found! Is it not running?" and returns -1 when there is no such window.
// Any other argument is ignored: nothing happens and the result is 0.
int SwitchGameLanguage(const char* argument);
