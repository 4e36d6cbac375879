// The checker's rules: one id per kind of finding, with its default severity,
// whether it runs by default, and a line of description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"

struct Rule {
  const char* id;
  Severity severity;
  bool onByDefault;
  const char* description;
};

// A finding of a check of one value; the caller gives it its place.
struct ValueFinding {
  const char* rule;  // an id of AllRules
  std::string message;
};

// A finding of `rule` that shows what differs: "`what` from the reference:
// `here` here, `there` in `referenceName`".
ValueFinding Difference(const char* rule, const std::string& what, const std::string& here,
                        const std::string& there, const std::string& referenceName);

// Every rule, in the order --list-checks shows them.
const std::vector<Rule>& AllRules();

// The rule of `id`, or nullptr.
const Rule* FindRule(std::string_view id);

// A finding of `rule` (an id of AllRules) with the rule's default severity.
Diagnostic MakeFinding(const char* rule, const std::string& file, size_t line, size_t column,
                       const std::string& message);

// A note that belongs to the finding just before it.
Diagnostic RelatedNote(const std::string& file, size_t line, size_t column,
                       const std::string& message);

// The rule ids, so that a misspelt one does not compile.
namespace rules {
// One source file.
inline constexpr char kByteOrderMark[] = "byte-order-mark";
inline constexpr char kEncoding[] = "encoding";
inline constexpr char kTableAsSource[] = "table-as-source";
inline constexpr char kDuplicateId[] = "duplicate-id";
inline constexpr char kWideIdChar[] = "wide-id-char";
inline constexpr char kCaseOnlyId[] = "case-only-id";
inline constexpr char kUnknownEscape[] = "unknown-escape";
inline constexpr char kTextBeforeId[] = "text-before-id";
inline constexpr char kIdTrailingSpace[] = "id-trailing-space";
inline constexpr char kMixedLineEnds[] = "mixed-line-ends";
inline constexpr char kNoEndLine[] = "no-end-line";
inline constexpr char kNoValueLine[] = "no-value-line";
inline constexpr char kZeroChar[] = "zero-char";
inline constexpr char kOddByteCount[] = "odd-byte-count";
inline constexpr char kAfterEndLine[] = "after-end-line";
inline constexpr char kSkippedEntry[] = "skipped-entry";
// Each language against the reference.
inline constexpr char kNoReference[] = "no-reference";
inline constexpr char kMissingId[] = "missing-id";
inline constexpr char kExtraId[] = "extra-id";
inline constexpr char kIdLineEnds[] = "id-line-ends";
inline constexpr char kPlaceholders[] = "placeholders";
inline constexpr char kPlaceholderMix[] = "placeholder-mix";
inline constexpr char kPercentSign[] = "percent-sign";
inline constexpr char kPlaceholderWidth[] = "placeholder-width";
inline constexpr char kBracePlaceholders[] = "brace-placeholders";
inline constexpr char kMarkup[] = "markup";
inline constexpr char kBlank[] = "blank";
inline constexpr char kUntranslated[] = "untranslated";
inline constexpr char kNewlines[] = "newlines";
inline constexpr char kEndWhitespace[] = "end-whitespace";
inline constexpr char kNumbers[] = "numbers";
inline constexpr char kEndPunctuation[] = "end-punctuation";
inline constexpr char kLength[] = "length";
// Each translation against the reference text it was made for.
inline constexpr char kStaleTranslation[] = "stale-translation";
inline constexpr char kUnrecordedTranslation[] = "unrecorded-translation";
// Binary string tables.
inline constexpr char kTableInvalid[] = "table-invalid";
inline constexpr char kTableOrder[] = "table-order";
inline constexpr char kTableIdLineFeed[] = "table-id-line-feed";
inline constexpr char kTableFiller[] = "table-filler";
inline constexpr char kTableTrailingBytes[] = "table-trailing-bytes";
inline constexpr char kTableStale[] = "table-stale";
inline constexpr char kTableMissing[] = "table-missing";
}  // namespace rules
