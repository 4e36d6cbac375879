// The console echo of a file's entries.
#pragma once

#include "table/entry.h"

// Writes one line per entry, in list order: the key, " == '", the value and "'".
void EchoEntries(const EntryList& aEntries);
