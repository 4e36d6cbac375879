// The language table and the constants of the language switch message, shared
// by the tool that sends it and the stand-in game that receives it.
#pragma once

#include <cstdint>

// The codes in the order in which they are tested; a code's place is its language index.
const int kLanguageCount = 5;
const char* const kLanguageCodes[kLanguageCount] = {"eng", "fre", "ita", "ger", "spa"};

// Message number of language index i: 1074 + i, that is WM_USER (1024) + 50 + i.
const uint32_t kLanguageMessageBase = 1074;
// The two parameters are the same for every language.
const uint64_t kLanguageWordParam = 0;
const int64_t kLanguageLongParam = 173;

// The class of the game's main window; its title does not matter.
const char kGameWindowClass[] = "D3D Window";
