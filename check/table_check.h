// Checks of binary string tables: valid, and the same as what buildstrings
// would write for the source beside them now.
#pragma once

#include <string>

#include "check/diagnostic.h"
#include "check/source_check.h"
#include "table/entry.h"

// The bytes of the table that buildstrings writes for `entries` (in file
// order: they are sorted first, by the same sort).
void BuildTableBytes(const EntryList& entries, std::string& bytes);

// An error when `bytes` are no valid table; else findings for entries out of
// key order, identifiers with a line feed, a filler byte other than FF and
// bytes after the last value, and, when `source` is given, a warning when the
// table is not what buildstrings writes for it now.
void CheckTable(const std::string& name, const std::string& bytes, const CheckedSource* source,
                DiagnosticList& out);
