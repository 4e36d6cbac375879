// IsLanguageExtension and ReportAll.
#include "interchange/command_line.h"

#include <cstdio>

bool IsLanguageExtension(const std::string& language) {
  return !language.empty() && language.find_first_of("/\\") == std::string::npos &&
         language != "." && language != "..";
}

void ReportAll(const DiagnosticList& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics)
    WriteTo(stderr, FormatDiagnostic(diagnostic));
}
