// TakeOptionValue and the console helpers of the translation programs.
#include "interchange/command_line.h"

#include <cstdio>

bool TakeOptionValue(int argc, char** argv, int& at, const std::string& name,
                     const std::string& shortName, std::string& value, std::string& problem) {
  const std::string argument = argv[at];
  if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (argument != name && (shortName.empty() || argument != shortName))
    return false;
  if (at + 1 >= argc) {
    problem = argument + " needs a value";
    return true;
  }
  value = argv[++at];
  return true;
}

bool IsLanguageExtension(const std::string& language) {
  return !language.empty() && language.find_first_of("/\\") == std::string::npos &&
         language != "." && language != "..";
}

void WriteTo(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void ReportAll(const DiagnosticList& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics)
    WriteTo(stderr, FormatDiagnostic(diagnostic));
}
