// A translation beside its reference, and the findings the quality checks
// give for it: the row type and the check of the tables in the checker's tests.
#pragma once

#include <string>

#include "check/quality.h"

struct TranslationCase {
  const char* label;  // what the row holds (a name, or the language)
  std::u16string reference;
  std::u16string translation;
  std::string found;  // "rule: message" lines
};

// The findings of CheckTranslation on `c`, as "rule: message" lines, with
// strings.eng as the reference file.
inline std::string Findings(const TranslationCase& c, bool sameOk = false, double maxRatio = 3.0) {
  QualityOptions options;
  options.maxRatio = maxRatio;
  std::string found;
  for (const QualityFinding& finding :
       CheckTranslation(c.reference, c.translation, "strings.eng", sameOk, options))
    found += std::string(finding.rule) + ": " + finding.message + "\n";
  return found;
}
