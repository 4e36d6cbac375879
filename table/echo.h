// The console echo of a file's entries.
#pragma once

#include "table/entry.h"

// The echo line of one entry: the key, " == '", the value and "'".
void EchoEntry(const EntryList& list, const Entry& entry);

// Writes one echo line per entry, in list order.
void EchoEntries(const EntryList& aEntries);
