// Identifiers of one file that the table cannot tell apart: the same one
// twice, or two that differ only in the case of A to Z.
#pragma once

#include "base/diagnostic.h"
#include "check/source_check.h"

// An error for every repeated identifier and a warning for every one that
// differs from an earlier one only in letter case, each at the later line
// with a note at the first.
void CheckIdentifiers(const CheckedSource& source, DiagnosticList& out);
