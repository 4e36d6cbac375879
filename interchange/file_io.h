// A scratch file for a library that writes to named files only.
#pragma once

#include <string>

#include "base/atomic_file.h"

// A temporary file in the current folder that holds `bytes`, named by
// `file.tempName` and closed; removed when `file` goes. False with the
// reason in `error`.
bool CreateScratchFile(AtomicFile& file, const std::string& bytes, std::string& error);
