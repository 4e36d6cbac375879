// CompareWithReference: the first definition of every identifier on each
// side, matched by identifier.
#include "check/languages.h"

#include <unordered_map>

#include "check/placeholders.h"

namespace {

std::string WithoutLineEnd(std::string_view key) {
  if (!key.empty() && key.back() == '\r')
    key.remove_suffix(1);
  return std::string(key);
}

// Identifier without its CR to the index of its first entry.
std::unordered_map<std::string, size_t> FirstDefinitions(const CheckedSource& source) {
  std::unordered_map<std::string, size_t> first;
  for (size_t i = 0; i < source.entries.size(); ++i)
    first.emplace(WithoutLineEnd(source.entries.Key(i)), i);
  return first;
}

bool IsFirst(const std::unordered_map<std::string, size_t>& first, std::string_view key,
             size_t index) {
  return first.at(WithoutLineEnd(key)) == index;
}

}  // namespace

void CompareWithReference(const CheckedSource& reference, const CheckedSource& other,
                          DiagnosticList& out) {
  const auto inReference = FirstDefinitions(reference);
  const auto inOther = FirstDefinitions(other);
  DiagnosticList found;
  size_t lineEndDifferences = 0;
  Diagnostic lineEnds{other.name, 0, 0, Severity::kError, ""};
  for (size_t i = 0; i < other.entries.size(); ++i) {
    const std::string_view key = other.entries.Key(i);
    if (!IsFirst(inOther, key, i))
      continue;
    const SourcePosition& at = other.positions[i];
    auto match = inReference.find(WithoutLineEnd(key));
    if (match == inReference.end()) {
      found.push_back(Diagnostic{
          other.name, at.line, at.column, Severity::kWarning,
          "identifier '" + ShowKey(key) + "' is not in the reference " + reference.name});
      continue;
    }
    const SourcePosition& there = reference.positions[match->second];
    if (reference.entries.Key(match->second) != key && lineEndDifferences++ == 0) {
      lineEnds.line = at.line;
      lineEnds.column = at.column;
    }
    const std::vector<Placeholder> mine = FindPlaceholders(other.entries.Value(i));
    const std::vector<Placeholder> wanted =
        FindPlaceholders(reference.entries.Value(match->second));
    if (!SamePlaceholders(mine, wanted)) {
      found.push_back(
          Diagnostic{other.name, at.line + 1, 1, Severity::kError,
                     "placeholders differ from the reference: " + ShowPlaceholders(mine) +
                         " here, " + ShowPlaceholders(wanted) + " in " + reference.name});
      found.push_back(
          Diagnostic{reference.name, there.line + 1, 1, Severity::kNote, "reference value here"});
    }
  }
  if (lineEndDifferences > 0) {
    lineEnds.message = "line ends differ from the reference: " +
                       CountOf(lineEndDifferences, "identifier differs", "identifiers differ") +
                       " from " + reference.name + "'s by a carriage return";
    found.push_back(lineEnds);
  }
  for (size_t i = 0; i < reference.entries.size(); ++i) {
    const std::string_view key = reference.entries.Key(i);
    if (!IsFirst(inReference, key, i) || inOther.count(WithoutLineEnd(key)) > 0)
      continue;
    const SourcePosition& there = reference.positions[i];
    found.push_back(Diagnostic{other.name, other.end.line, other.end.column, Severity::kError,
                               "missing identifier '" + ShowKey(key) + "'"});
    found.push_back(
        Diagnostic{reference.name, there.line, there.column, Severity::kNote, "defined here"});
  }
  SortByPosition(found);
  out.insert(out.end(), found.begin(), found.end());
}
