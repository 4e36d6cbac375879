// A scratch file for a library that writes to named files only.
#pragma once

#include <string>

#include "base/atomic_file.h"

// An empty temporary file in the current folder, named by `file.tempName`
// and closed; removed when `file` goes. False with the reason in `error`.
bool CreateScratchFile(AtomicFile& file, std::string& error);
