// CompareWithReference: the first definition of every identifier on each
// side, matched by identifier.
#include "check/languages.h"

#include "check/placeholders.h"
#include "check/rules.h"
#include "check/text_units.h"
#include "table/entry.h"

// Checks one language's values against the reference's, or on their own, by matching entries on
// the identifier without its line end, so a key that ends in a carriage return still meets its
// plain twin. Both checks first index the first definition of each identifier and skip later ones,
// which keeps a repeated identifier from being reported twice here. The comparison gathers extra
// and missing identifiers, line end differences and value findings in a list of its own, sorts it
// and appends it to the caller's. The check without a reference appends directly, in entry order.
std::string IdentifierOf(std::string_view key) {
  return std::string(WithoutLineEnd(key));
}

size_t ValueLine(const CheckedSource& source, size_t index) {
  return source.positions[index].line + 1;
}

// Inserting an identifier already present changes nothing, so the lowest index stays: one defined
// at entries 2 and 7 maps to 2.
std::unordered_map<std::string, size_t> FirstDefinitions(const CheckedSource& source) {
  std::unordered_map<std::string, size_t> first;
  for (size_t i = 0; i < source.entries.size(); ++i)
    first.emplace(IdentifierOf(source.entries.Key(i)), i);
  return first;
}

// The map must come from the same source as the key, because the lookup throws for an identifier
// it does not hold.
bool IsFirst(const std::unordered_map<std::string, size_t>& first, std::string_view key,
             size_t index) {
  return first.at(IdentifierOf(key)) == index;
}

namespace {

// The quality checks of one translated value, at its value line.
void CheckValue(const CheckedSource& reference, size_t theirs, const CheckedSource& other,
                size_t mine, const CompareOptions& options, DiagnosticList& out) {
  // The set is searched by the identifier without its line end, so its members must be written
  // that way to match.
  const bool sameOk = options.sameOk.count(IdentifierOf(other.entries.Key(mine))) > 0;
  const std::vector<QualityFinding> found =
      CheckTranslation(reference.entries.Value(theirs), other.entries.Value(mine), reference.name,
                       sameOk, options.quality);
  for (const QualityFinding& finding : found) {
    out.push_back(
        MakeFinding(finding.rule, other.name, ValueLine(other, mine), 1, finding.message));
    // Each finding is followed by its own note, so a value with two findings gets the reference
    // place twice.
    out.push_back(
        RelatedNote(reference.name, ValueLine(reference, theirs), 1, "reference value here"));
  }
}

}  // namespace

void CompareWithReference(const CheckedSource& reference, const CheckedSource& other,
                          const CompareOptions& options, DiagnosticList& out) {
  const auto inReference = FirstDefinitions(reference);
  const auto inOther = FirstDefinitions(other);
  // Kept apart from the caller's list so that the sort below orders only this comparison's
  // findings and leaves earlier ones in place.
  DiagnosticList found;
  size_t lineEndDifferences = 0;
  Diagnostic lineEnds = MakeFinding(rules::kIdLineEnds, other.name, 0, 0, "");
  for (size_t i = 0; i < other.entries.size(); ++i) {
    const std::string_view key = other.entries.Key(i);
    if (!IsFirst(inOther, key, i))
      continue;
    const SourcePosition& at = other.positions[i];
    auto match = inReference.find(IdentifierOf(key));
    if (match == inReference.end()) {
      found.push_back(MakeFinding(
          rules::kExtraId, other.name, at.line, at.column,
          "identifier '" + ShowKey(key) + "' is not in the reference " + reference.name));
      // Without a reference entry there is neither a key nor a value to compare.
      continue;
    }
    if (reference.entries.Key(match->second) != key && lineEndDifferences++ == 0) {
      lineEnds.line = at.line;
      lineEnds.column = at.column;
    }
    CheckValue(reference, match->second, other, i, options, found);
  }
  if (lineEndDifferences > 0) {
    lineEnds.message = "line ends differ from the reference: " +
                       CountOf(lineEndDifferences, "identifier differs", "identifiers differ") +
                       " from " + reference.name + "'s by a carriage return";
    found.push_back(lineEnds);
  }
  // The opposite direction: the loop above visits only the other file's entries and cannot see
  // what that file lacks.
  for (size_t i = 0; i < reference.entries.size(); ++i) {
    const std::string_view key = reference.entries.Key(i);
    if (!IsFirst(inReference, key, i) || inOther.count(IdentifierOf(key)) > 0)
      continue;
    const SourcePosition& there = reference.positions[i];
    // A missing identifier has no line of its own in the other file, so it is reported at that
    // file's end, with a note at its place in the reference.
    found.push_back(MakeFinding(rules::kMissingId, other.name, other.end.line, other.end.column,
                                "missing identifier '" + ShowKey(key) + "'"));
    found.push_back(RelatedNote(reference.name, there.line, there.column, "defined here"));
  }
  // The findings were gathered by kind, with the line end summary and the missing identifiers
  // last, so they need sorting before they join the caller's list.
  SortByPosition(found);
  out.insert(out.end(), found.begin(), found.end());
}

void CheckValuesAlone(const CheckedSource& source, DiagnosticList& out) {
  const auto first = FirstDefinitions(source);
  for (size_t i = 0; i < source.entries.size(); ++i) {
    if (!IsFirst(first, source.entries.Key(i), i))
      continue;
    // The line end comes off first, so a carriage return is not checked as part of the value.
    const std::u16string_view value = WithoutLineEnd(source.entries.Value(i));
    // With no reference at hand, the value itself decides whether it is checked as a format
    // string.
    for (const ValueFinding& finding : CheckPlaceholderForms(value, IsFormatString(value)))
      out.push_back(
          MakeFinding(finding.rule, source.name, ValueLine(source, i), 1, finding.message));
  }
}
