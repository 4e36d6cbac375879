// CheckIdentifiers: one pass in file order with the first place of every
// identifier and of every folded identifier.
#include "check/identifiers.h"

#include <unordered_map>

#include "base/key_fold.h"
#include "check/rules.h"

// Reports identifiers that clash with an earlier one, in a single pass over two maps from
// identifier to entry index. Each entry is looked up by its exact spelling first, and only a
// spelling not seen before goes on to the folded map, so one entry gets at most one finding. A
// clash adds the finding and then a note at the earlier entry, in that order. A file without
// clashes leaves the list as it was.
void CheckIdentifiers(const CheckedSource& source, DiagnosticList& out) {
  // The keys are views into the source's entries, so the entries must stay unchanged while this
  // map is in use; the folded map owns its strings.
  std::unordered_map<std::string_view, size_t> exact;
  std::unordered_map<std::string, size_t> folded;
  for (size_t i = 0; i < source.entries.size(); ++i) {
    const std::string_view key = source.entries.Key(i);
    const SourcePosition& at = source.positions[i];
    size_t first = i;
    Diagnostic finding = MakeFinding(rules::kDuplicateId, source.name, at.line, at.column, "");
    auto same = exact.find(key);
    if (same != exact.end()) {
      first = same->second;
      finding.message = "duplicate identifier '" + ShowKey(key) + "'";
    } else {
      // Every new spelling is recorded, even one that differs only in case. With "Save", "save",
      // "save", the second is a case warning against the first, and the third is a duplicate of
      // the second.
      exact.emplace(key, i);
      // An existing entry keeps its index, so a third spelling such as "SAVE" is also reported
      // against the first one, not the second.
      auto similar = folded.emplace(FoldKey(key), i);
      if (similar.second)
        continue;
      first = similar.first->second;
      finding = MakeFinding(rules::kCaseOnlyId, source.name, at.line, at.column, "");
      finding.message = "identifier '" + ShowKey(key) + "' differs from '" +
                        ShowKey(source.entries.Key(first)) +
                        "' only in case; key order holds them equal, and the table keeps them in "
                        "file order";
    }
    out.push_back(finding);
    const SourcePosition& previous = source.positions[first];
    out.push_back(
        RelatedNote(source.name, previous.line, previous.column, "previous definition here"));
  }
}
