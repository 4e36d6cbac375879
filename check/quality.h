// Translation-quality checks: one translated value against the reference
// language's value of the same identifier.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/rules.h"

struct QualityOptions {
  double maxRatio = 3.0;  // longest translation, in reference lengths
};

// One finding of a quality check; the caller gives it its place.
using QualityFinding = ValueFinding;

// Shortest reference length that --max-ratio multiplies.
inline constexpr size_t kShortestReference = 10;

// The findings for `translation` against `reference` (values with their
// escapes resolved; the CR of a CR LF line end is ignored). `referenceName`
// names the reference's file in messages. `sameOk` leaves out the
// untranslated check, for an identifier a team keeps the same on purpose.
// A blank translation gets the blank finding alone; against a blank
// reference only the placeholders are compared.
std::vector<QualityFinding> CheckTranslation(std::u16string_view reference,
                                             std::u16string_view translation,
                                             const std::string& referenceName, bool sameOk,
                                             const QualityOptions& options);

// The words of a text as a translator counts them: runs of letters and
// digits, an apostrophe or hyphen inside one joining it ("don't",
// "well-known") and a point or comma between digits ("1.2.3"), outside
// placeholders and markup: "Score: %d of %d" has two.
size_t CountTextWords(std::u16string_view value);
