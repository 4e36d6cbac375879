// Findings and their text, "FILE:LINE:COL: error: message", as every program reports them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Severity { kError, kWarning, kNote };

struct Diagnostic {
  std::string file;
  size_t line = 0;    // from 1; 0 when the finding concerns the whole file
  size_t column = 0;  // from 1, in 16-bit units
  Severity severity = Severity::kError;
  std::string message;
  // The rule id (check/rules.h); empty for a note that belongs to the
  // finding before it, as a related place of that finding.
  std::string rule = {};
};

// True for a note that belongs to the finding before it.
inline bool IsRelatedNote(const Diagnostic& diagnostic) {
  return diagnostic.severity == Severity::kNote && diagnostic.rule.empty();
}

using DiagnosticList = std::vector<Diagnostic>;

// "error", "warning" or "note".
const char* SeverityName(Severity severity);

// One line, ending in '\n'. Names and messages are copied as they are.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

// An identifier as messages show it: without the carriage return that its
// line's CR LF end leaves on it, backslash, control and non-ASCII bytes
// written as \\, \r, \n, \t and \xHH.
std::string ShowKey(std::string_view key);

// "0D": a byte as two capital hex digits.
std::string ShowByte(unsigned char byte);

// "U+20AC".
std::string ShowUnit(char16_t unit);

// The texts that `text` gives for `items`, joined by spaces; "none" when
// there is no item. The markup and placeholder messages show their lists so.
template <class Items, class Text>
std::string ShowSpaced(const Items& items, Text text) {
  if (items.empty())
    return "none";
  std::string shown;
  for (const auto& item : items) {
    if (!shown.empty())
      shown += ' ';
    shown += text(item);
  }
  return shown;
}

// "1 error", "2 warnings": a count and the noun in its singular or plural form.
std::string CountOf(size_t count, const char* singular, const char* plural);

// The errors of `diagnostics`, each with the related notes that follow it.
DiagnosticList ErrorsOnly(const DiagnosticList& diagnostics);

// Puts each finding, with the related notes that follow it, in order of
// position; findings at the same place keep their order.
void SortByPosition(DiagnosticList& diagnostics);
