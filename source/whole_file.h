// Reading a whole file into memory, for the programs and tests that take a
// file as bytes (tables, or a source before it is parsed).
#pragma once

#include <cstdint>
#include <string>

#include "table/entry.h"

// Reads every byte of the regular file `name` into `bytes`, opened as source
// files are (a directory, FIFO or device gives an error, and nothing blocks).
// False with the system's reason in `error` when the file cannot be opened or
// read, or when it holds `limit` bytes or more.
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& error,
                   uint64_t limit = UINT64_MAX);

// The string table file `name` read whole and checked as the game would load
// it; false, with the reason in `error`, when it is missing or no valid table.
bool ReadStringTableFile(const std::string& name, EntryList& table, std::string& error);
