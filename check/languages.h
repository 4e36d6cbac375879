// One language's strings against the reference language's: missing and
// extra identifiers, and values whose placeholders differ; and the values of
// a language that is compared with none.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/diagnostic.h"
#include "check/quality.h"
#include "check/source_check.h"

// How languages are compared.
struct CompareOptions {
  QualityOptions quality;
  // Identifiers (without STR_ and without the CR of a line end) whose
  // translation may be the same as the reference's text.
  std::unordered_set<std::string> sameOk;
};

// The identifier without the carriage return that a CR LF line end leaves on it.
std::string IdentifierOf(std::string_view key);

// The line of the value of entry `index`.
size_t ValueLine(const CheckedSource& source, size_t index);

// Each identifier (without its CR) to the index of its first entry.
std::unordered_map<std::string, size_t> FirstDefinitions(const CheckedSource& source);

// True when entry `index`, whose identifier is `key`, is its identifier's first.
bool IsFirst(const std::unordered_map<std::string, size_t>& first, std::string_view key,
             size_t index);

// Appends to `out`, in order of position in `other`: a warning for each
// identifier that the reference lacks, the findings of CheckTranslation for
// each value (with a note at the reference's value), an error for
// identifiers that differ from the reference's only by the carriage return of
// a CR LF line end, and at `other`'s end line an error for each identifier of
// the reference that `other` lacks (with a note at the reference's line).
// Identifiers are compared without the carriage return of a CR LF line end.
void CompareWithReference(const CheckedSource& reference, const CheckedSource& other,
                          const CompareOptions& options, DiagnosticList& out);

// Appends the findings of each value of `source` on its own (placeholders
// that no formatter takes: numbered and plain mixed, percent signs not
// written %% in a format string), for a source that is compared with no
// reference: the reference itself, or a language without one.
void CheckValuesAlone(const CheckedSource& source, DiagnosticList& out);
