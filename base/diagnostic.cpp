// Formatting of findings, identifiers and counts for every program's reports.
#include "base/diagnostic.h"

#include <algorithm>

namespace {

// Indexed by a value from 0 to 15, so the callers shift or mask down to four bits first.
const char kHex[] = "0123456789ABCDEF";

}  // namespace

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  // Reached only for a value that is none of the enumerators, as a cast can make.
  return "error";
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text = diagnostic.file;
  if (diagnostic.line > 0)
    text += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
  text += ": ";
  text += SeverityName(diagnostic.severity);
  text += ": ";
  text += diagnostic.message;
  text += '\n';
  return text;
}

std::string ShowKey(std::string_view key) {
  size_t length = key.size();
  // Drops one carriage return at most: a key ending in two still shows the first as \r.
  if (length > 0 && key[length - 1] == '\r')
    --length;
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(key[i]);
    // Doubled, so a backslash followed by n in the key cannot be mistaken for an escaped line
    // feed.
    if (byte == '\\')
      shown += "\\\\";
    else if (byte == '\r')
      shown += "\\r";
    else if (byte == '\n')
      shown += "\\n";
    else if (byte == '\t')
      shown += "\\t";
    else if (byte < 0x20 || byte >= 0x7F) {
      shown += "\\x" + ShowByte(byte);
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::string ShowByte(unsigned char byte) {
  return {kHex[byte >> 4], kHex[byte & 15]};
}

std::string ShowUnit(char16_t unit) {
  // For 20AC the shifts 12, 8, 4 and 0 pick 2, 0, A and C, so leading zeros stay.
  std::string shown = "U+";
  for (int shift = 12; shift >= 0; shift -= 4)
    shown += kHex[(unit >> shift) & 15];
  return shown;
}

std::string CountOf(size_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

void SortByPosition(DiagnosticList& diagnostics) {
  // Groups of a finding and its notes, ordered by the finding's position.
  std::vector<DiagnosticList> groups;
  for (Diagnostic& diagnostic : diagnostics) {
    // A related note with no finding before it opens a group of its own, so back() is valid and no
    // group is empty, which the comparison's a[0] relies on.
    if (!IsRelatedNote(diagnostic) || groups.empty())
      groups.emplace_back();
    groups.back().push_back(std::move(diagnostic));
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const DiagnosticList& a, const DiagnosticList& b) {
                     if (a[0].line != b[0].line)
                       return a[0].line < b[0].line;
                     return a[0].column < b[0].column;
                   });
  diagnostics.clear();
  for (DiagnosticList& group : groups)
    for (Diagnostic& diagnostic : group)
      diagnostics.push_back(std::move(diagnostic));
}

DiagnosticList ErrorsOnly(const DiagnosticList& diagnostics) {
  DiagnosticList errors;
  // Carries the last finding's verdict over to its related notes; notes before any finding are
  // dropped. A note with a rule id is a finding itself and ends the run.
  bool inError = false;
  for (const Diagnostic& diagnostic : diagnostics) {
    if (!IsRelatedNote(diagnostic))
      inError = diagnostic.severity == Severity::kError;
    if (inError)
      errors.push_back(diagnostic);
  }
  return errors;
}
