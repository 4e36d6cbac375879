// What the translation programs add to the shared command-line conventions:
// their diagnostics on standard error.
#pragma once

#include "base/diagnostic.h"
#include "cli/command_line.h"

// Every diagnostic on standard error, in order; with `quiet` only the errors
// and their notes.
void ReportAll(const DiagnosticList& diagnostics, bool quiet = false);
