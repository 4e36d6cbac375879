// A table's entries as source text that buildstrings turns back into the
// same table.
#pragma once

#include <string>

#include "table/entry.h"

// The bytes of a source string file (FF FE, then 16-bit units, LF line ends)
// for the entries of a table, in table order, which buildstrings' sort keeps
// for a table in key order. Values escape backslashes, line feeds and carriage
// returns, except a value's last carriage return, which stays as the CR of a
// CR LF line end. False, with the reason in `problem`, when no source can
// give the entries: a key with a line feed. `warning` is set when the table
// is not in key order, so that buildstrings would write its entries sorted.
bool DumpSource(const EntryList& table, std::string& bytes, std::string& problem,
                std::string& warning);
