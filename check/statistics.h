// The state of each language's translations in numbers: strings, reference
// words, and how many are current, stale, untranslated and unrecorded; as
// text lines and as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/source_check.h"
#include "check/translation_status.h"
#include "state/translation_state.h"

// Strings and the words of their reference texts.
struct StringCount {
  size_t strings = 0;
  size_t words = 0;
};

struct LanguageStatistics {
  std::string language;       // as the state names it: "fre"
  std::string file;           // "strings.fre"
  std::string referenceFile;  // "strings.eng"
  StringCount reference;      // every identifier of the reference
  StringCount current;        // translated for the reference text of today
  StringCount stale;          // translated for another reference text
  StringCount untranslated;   // missing or empty
  StringCount unrecorded;     // translated, with no record in the state
  size_t obsoleteRecords = 0;  // records of identifiers the reference lacks
};

// The numbers of `language` against `reference`, whose statuses `units`
// gives (StatusOfUnits), with the records of `stateLanguage` in `state`.
LanguageStatistics CountLanguage(const CheckedSource& reference, const CheckedSource& language,
                                 const std::string& stateLanguage,
                                 const std::vector<UnitStatus>& units,
                                 const TranslationState& state);

// One line for each language:
// "strings.fre: 12 strings, 31 reference words: 9 current, 1 stale,
// 1 untranslated, 1 unrecorded; 0 obsolete records".
std::string StatisticsText(const std::vector<LanguageStatistics>& languages);

// {"languages": [{"language", "file", "reference", "strings", "words",
// "current": {"strings", "words"}, "stale", "untranslated", "unrecorded",
// "obsoleteRecords"}, ...]}.
std::string StatisticsJson(const std::vector<LanguageStatistics>& languages);
