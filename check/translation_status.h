// Where each translation of a language stands against the reference text
// that the translation state records for it, and the findings of the rules
// on stale and unrecorded translations.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "check/source_check.h"
#include "state/translation_state.h"

enum class TranslationStatus {
  kCurrent,       // made for the reference text of today
  kStale,         // made for another reference text
  kUntranslated,  // the language lacks the identifier, or its value is empty
  kUnrecorded,    // translated, but the state has no record of it
};

// One identifier of the reference in one language.
struct UnitStatus {
  size_t reference = 0;                // index of the reference's entry (its first definition)
  size_t translation = std::string::npos;  // index of the language's entry, npos without one
  TranslationStatus status = TranslationStatus::kUntranslated;
  std::string referenceText;           // as the state records it
  const std::string* recorded = nullptr;  // the record's text, nullptr without one
};

// The reference text as the state records it: the value with its escapes
// resolved, without the CR of a CR LF line end, in UTF-8.
std::string RecordedFormOfValue(std::u16string_view value);

// The identifier as the state records it: without the CR of a CR LF line
// end, its bytes as U+0000 to U+00FF in UTF-8.
std::string RecordedFormOfKey(std::string_view key);

// The status of each identifier of `reference` (first definitions, in the
// reference's order) in `language`, whose records in `state` are those of
// `stateLanguage`.
std::vector<UnitStatus> StatusOfUnits(const CheckedSource& reference,
                                      const CheckedSource& language,
                                      const std::string& stateLanguage,
                                      const TranslationState& state);

// Appends a warning for each stale translation, at the translation's value
// line with a note at the reference's, and a finding of the rule that is
// off by default for each unrecorded one.
void CheckTranslationStatus(const CheckedSource& reference, const CheckedSource& language,
                            const std::vector<UnitStatus>& units, DiagnosticList& out);
