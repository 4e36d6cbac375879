// The units an export writes: one per reference identifier in the
// reference's order, then the language's identifiers that the reference lacks.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"
#include "interchange/source_view.h"

enum class Format { kPo, kXliff };

// Fills `catalog.units` from the reference and, unless it is null, the
// language's file. What the format cannot hold (an unpaired surrogate, in
// XLIFF also a control character) is left out and reported in `out`, as is
// a repeated reference identifier. `languageName` names the language's file
// in those reports.
void BuildCatalog(const SourceView& reference, const SourceView* language,
                  const std::string& languageName, Format format, Catalog& catalog,
                  DiagnosticList& out);
