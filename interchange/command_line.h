// What the translation programs add to the shared command-line conventions:
// language extensions and their diagnostics on standard error.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "cli/command_line.h"

// True when `language` can stand in a file name strings.LANGUAGE here.
bool IsLanguageExtension(const std::string& language);

// Every diagnostic on standard error, in order.
void ReportAll(const DiagnosticList& diagnostics);
