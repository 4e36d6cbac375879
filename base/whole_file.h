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

// The operand that stands for standard input on a command line, and the
// name that messages give it.
inline constexpr char kStandardInputOperand[] = "-";
inline constexpr char kStandardInputName[] = "<stdin>";

// ReadWholeFile, except that kStandardInputOperand reads standard input to
// its end, as bytes (binary mode on Windows).
FileStatus ReadWholeInput(const std::string& operand, std::string& bytes,
                          uint64_t limit = UINT64_MAX);

// The name that messages give `operand`: kStandardInputName for
// kStandardInputOperand, else the operand itself.
std::string ShownInputName(const std::string& operand);
