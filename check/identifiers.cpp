// CheckIdentifiers: one pass in file order with the first place of every
// identifier and of every folded identifier.
#include "check/identifiers.h"

#include <unordered_map>

#include "table/key_fold.h"

void CheckIdentifiers(const CheckedSource& source, DiagnosticList& out) {
  std::unordered_map<std::string_view, size_t> exact;
  std::unordered_map<std::string, size_t> folded;
  for (size_t i = 0; i < source.entries.size(); ++i) {
    const std::string_view key = source.entries.Key(i);
    const SourcePosition& at = source.positions[i];
    size_t first = i;
    Diagnostic finding{source.name, at.line, at.column, Severity::kError, ""};
    auto same = exact.find(key);
    if (same != exact.end()) {
      first = same->second;
      finding.message = "duplicate identifier '" + ShowKey(key) + "'";
    } else {
      exact.emplace(key, i);
      auto similar = folded.emplace(FoldKey(key), i);
      if (similar.second)
        continue;
      first = similar.first->second;
      finding.severity = Severity::kWarning;
      finding.message = "identifier '" + ShowKey(key) + "' differs from '" +
                        ShowKey(source.entries.Key(first)) +
                        "' only in case; their order in the table is not defined";
    }
    out.push_back(finding);
    const SourcePosition& previous = source.positions[first];
    out.push_back(Diagnostic{source.name, previous.line, previous.column, Severity::kNote,
                             "previous definition here"});
  }
}
