// The reader of binary string tables, as the game's loader needs it: safe on
// any bytes, with a clear error for whatever is not a valid table.
#pragma once

#include <cstddef>
#include <string>

#include "table/entry.h"

// Reads the table held in the `size` bytes at `bytes` into `entries`, in table
// order, and returns true. For bytes that are no valid table it returns false
// with the reason in `error` and leaves `entries` empty: a bad magic, a count
// or an offset beyond the end, an offset into the header or the offset table,
// a string without its terminator, an odd value offset, or strings that
// overlap (they take more bytes than the file holds). Never reads outside the
// bytes, and needs memory in proportion to their number.
bool ReadStringTable(const char* bytes, size_t size, EntryList& entries, std::string& error);

// The string table file `name` read whole and checked as the game would load
// it; false, with the reason in `error`, when it is missing or no valid table.
bool ReadStringTableFile(const std::string& name, EntryList& table, std::string& error);
