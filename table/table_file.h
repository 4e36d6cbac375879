// The platform side of writing a table: a temporary file beside the target
// and its replacement of the target.
#pragma once

#include <cstdio>
#include <string>

// Creates a new, empty file in the current directory, beside the tables, for
// writing in binary mode, under a short name that no other file has; its name
// goes to `tempName`.
FILE* CreateTableTemp(std::string& tempName);

// Flushes the stream, puts the data on disk and closes the stream (always).
// False when any of that failed.
bool CloseTableTemp(FILE* stream);

// Puts the file `tempName` in the place of `target` in one step. False when
// `target` cannot be replaced (a directory, a file that may not be written),
// and then `target` is untouched.
bool ReplaceTable(const std::string& tempName, const std::string& target);
