// Files of the translation programs: whole reads, atomic replacement, and a
// scratch file for a library that writes to named files only.
#pragma once

#include <string>

// The whole file `path` (regular files only). False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces `path` with `bytes` in one step, through a temporary file in the
// current folder that is put on disk first; on failure `path` is untouched
// and `error` says why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// An empty temporary file in the current folder, removed when it goes.
struct ScratchFile {
  std::string name;
  bool Create();
  ~ScratchFile();
};
