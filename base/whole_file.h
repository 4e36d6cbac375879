// Reading a whole file into memory, for the programs and tests that take a
// file as bytes (tables, catalogues, or a source before it is parsed).
#pragma once

#include <cstdint>
#include <string>

#include "base/open_file.h"

// Reads every byte of the regular file `name` into `bytes`, opened as
// OpenRegularFile opens it (a folder, FIFO or device fails, and nothing
// blocks). The result says why the file could not be opened or read, or that
// it holds `limit` bytes or more.
FileStatus ReadWholeFile(const std::string& name, std::string& bytes,
                         uint64_t limit = UINT64_MAX);
