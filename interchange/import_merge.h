// Taking a translation file's units into a language's source string file:
// only what changes is rewritten, everything else stays byte for byte.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"
#include "interchange/source_view.h"

struct ImportOptions {
  bool acceptStale = false;   // take translations whose reference text has changed
  bool includeFuzzy = false;  // take units marked as needing work
  bool force = false;         // take translations whose placeholders differ
};

struct ImportCounts {
  size_t updated = 0;       // a value line rewritten
  size_t added = 0;         // an identifier the language lacked
  size_t unchanged = 0;     // the same text as the file has
  size_t untranslated = 0;  // no translation in the unit: nothing to do
  size_t stale = 0;         // made from another reference text, not taken
  size_t fuzzy = 0;         // marked as needing work, not taken
  size_t skipped = 0;       // refused: unknown identifier, placeholders, bad text
};

// An error for every unit that repeats an earlier one's identifier. False
// when there is one.
bool CheckDuplicateUnits(const TranslationFile& file, DiagnosticList& out);

// For each identifier (as the translation state names it), the reference
// text that its translation was made for.
using MadeFor = std::map<std::string, std::string>;

// The bytes of the language's file after taking in `file`'s units: `target`
// changed in place, or (when it is null) a new file made from the
// reference's layout. The counts are added to `counts`, the reasons for
// units not taken go to `out`. Each translation taken, changed or not, sets
// in `madeFor` the reference text that the translator saw: the unit's
// msgid or <source>, or the previous text beside which a unit taken with
// --include-fuzzy still needs work.
std::string ImportUnits(const SourceView& reference, const std::string& referenceName,
                        const SourceView* target, const TranslationFile& file,
                        const ImportOptions& options, ImportCounts& counts, MadeFor& madeFor,
                        DiagnosticList& out);

// "3 updated, 1 added, ..."
std::string ShowCounts(const ImportCounts& counts);
