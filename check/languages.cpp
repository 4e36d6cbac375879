// CompareWithReference: the first definition of every identifier on each
// side, matched by identifier.
#include "check/languages.h"

#include <unordered_map>

#include "check/rules.h"

std::string WithoutLineEnd(const std::string& key) {
  if (!key.empty() && key.back() == '\r')
    return key.substr(0, key.size() - 1);
  return key;
}

namespace {

std::u16string_view ValueOf(const Entry& entry) {
  return entry.value;
}

// The quality checks of one translated value, at its value line.
void CheckValue(const CheckedSource& reference, size_t theirs, const CheckedSource& other,
                size_t mine, const CompareOptions& options, DiagnosticList& out) {
  const bool sameOk = options.sameOk.count(WithoutLineEnd(other.entries[mine].key)) > 0;
  const std::vector<QualityFinding> found =
      CheckTranslation(ValueOf(reference.entries[theirs]), ValueOf(other.entries[mine]),
                       reference.name, sameOk, options.quality);
  for (const QualityFinding& finding : found) {
    out.push_back(Finding(finding.rule, other.name, other.positions[mine].line + 1, 1,
                          finding.message));
    out.push_back(RelatedNote(reference.name, reference.positions[theirs].line + 1, 1,
                              "reference value here"));
  }
}

// Identifier without its CR to the index of its first entry.
std::unordered_map<std::string, size_t> FirstDefinitions(const CheckedSource& source) {
  std::unordered_map<std::string, size_t> first;
  for (size_t i = 0; i < source.entries.size(); ++i)
    first.emplace(WithoutLineEnd(source.entries[i].key), i);
  return first;
}

bool IsFirst(const std::unordered_map<std::string, size_t>& first, const std::string& key,
             size_t index) {
  return first.at(WithoutLineEnd(key)) == index;
}

}  // namespace

void CompareWithReference(const CheckedSource& reference, const CheckedSource& other,
                          const CompareOptions& options, DiagnosticList& out) {
  const auto inReference = FirstDefinitions(reference);
  const auto inOther = FirstDefinitions(other);
  DiagnosticList found;
  size_t lineEndDifferences = 0;
  Diagnostic lineEnds = Finding(rules::kIdLineEnds, other.name, 0, 0, "");
  for (size_t i = 0; i < other.entries.size(); ++i) {
    const Entry& entry = other.entries[i];
    if (!IsFirst(inOther, entry.key, i))
      continue;
    const SourcePosition& at = other.positions[i];
    auto match = inReference.find(WithoutLineEnd(entry.key));
    if (match == inReference.end()) {
      found.push_back(Finding(
          rules::kExtraId, other.name, at.line, at.column,
          "identifier '" + ShowKey(entry.key) + "' is not in the reference " + reference.name));
      continue;
    }
    const Entry& theirs = reference.entries[match->second];
    if (theirs.key != entry.key && lineEndDifferences++ == 0) {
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
  for (size_t i = 0; i < reference.entries.size(); ++i) {
    const Entry& entry = reference.entries[i];
    if (!IsFirst(inReference, entry.key, i) || inOther.count(WithoutLineEnd(entry.key)) > 0)
      continue;
    const SourcePosition& there = reference.positions[i];
    found.push_back(Finding(rules::kMissingId, other.name, other.end.line, other.end.column,
                            "missing identifier '" + ShowKey(entry.key) + "'"));
    found.push_back(RelatedNote(reference.name, there.line, there.column, "defined here"));
  }
  SortByPosition(found);
  out.insert(out.end(), found.begin(), found.end());
}
