// The units an export writes: one per reference identifier in the
// reference's order, then the language's identifiers that the reference lacks.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"
#include "interchange/source_view.h"
#include "state/translation_state.h"

enum class Format { kPo, kXliff };

// Fills `catalog.units` from the reference and, unless it is null, the
// language's file. What the format cannot hold (an unpaired surrogate, in
// XLIFF also a control character) is left out and reported in `out`, as is
// a repeated reference identifier. `languageName` names the language's file
// in those reports.
void BuildCatalog(const SourceView& reference, const SourceView* language,
                  const std::string& languageName, Format format, Catalog& catalog,
                  DiagnosticList& out);

// Marks each translated unit whose record in `state` (of the language
// `stateLanguage`) differs from its reference text as stale, with the
// recorded text as its previous source.
void MarkStaleUnits(const TranslationState& state, const std::string& stateLanguage,
                    Catalog& catalog);

// The states that exportstrings --only chooses from.
enum UnitState : unsigned {
  kUntranslatedUnits = 1,
  kStaleUnits = 2,
  kFuzzyUnits = 4,  // those that go out as needing work: the stale ones
  kTranslatedUnits = 8,
};

// The set of "untranslated,stale,..."; false with the reason in `problem`
// for a name that is none of them.
bool ParseUnitStates(const std::string& names, unsigned& states, std::string& problem);

// Selects the units whose state is in `states`; obsolete units are none.
void SelectUnits(unsigned states, Catalog& catalog);
