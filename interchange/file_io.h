// Files of the translation programs: atomic replacement, and a scratch file
// for a library that writes to named files only.
#pragma once

#include <string>

#include "table/table_file.h"

// Replaces `path` with `bytes` in one step, through a temporary file beside
// it that is put on disk first; on failure `path` is untouched and `error`
// says why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// An empty temporary file in the current folder, named by `file.tempName`
// and closed; removed when `file` goes. False with the reason in `error`.
bool CreateScratchFile(TableFile& file, std::string& error);
