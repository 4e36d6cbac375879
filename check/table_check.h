// Checks of binary string tables: valid, and the same as what buildstrings
// would write for the source beside them now.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "check/source_check.h"
#include "table/entry.h"

// An error when `bytes` are no valid table; else findings for entries out of
// key order, identifiers with a line feed, a filler byte other than FF and
// bytes after the last value, and, when `source` is given, a warning when the
// table is not what buildstrings writes for it now.
void CheckTable(const std::string& name, const std::string& bytes, const CheckedSource* source,
                DiagnosticList& out);
