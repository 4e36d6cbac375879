// Where the translation programs write a file: replaced as the user made it
// (through its symbolic links, with its mode and owner), never one that has
// other names as well, and never one of the game's string files.
#pragma once

#include <string>

#include "base/atomic_file.h"

// The file that a write to `path` replaces, when it may be replaced. False
// with the reason when its links go round, it cannot be looked at, or it has
// more than one name (hard links): a new file in its place would part it
// from the others, which would keep the old text.
bool FindWritableFile(const std::string& path, ReplacedFile& file, std::string& problem);

// True when the last part of `path` is a name that buildstrings reads or
// writes (strings.* or bstrings.*, letter case ignored).
bool IsStringsFileName(const std::string& path);
