// ReportAll.
#include "interchange/command_line.h"

// Joins the formatted diagnostics into one string for a single WriteError call, skipped when
// empty.
void ReportAll(const DiagnosticList& diagnostics, bool quiet) {
  std::string text;
  for (const Diagnostic& diagnostic : quiet ? ErrorsOnly(diagnostics) : diagnostics)
    text += FormatDiagnostic(diagnostic);
  if (!text.empty())
    WriteError(text);
}
