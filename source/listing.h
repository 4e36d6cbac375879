// The directory search behind the batch: the names of the current directory
// (or of another folder) that match strings.* (ASCII case ignored).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_fold.h"

// True when `name` begins with "strings." in any letter case, as the names
// the search yields do.
inline bool IsSourceFileName(std::string_view name) {
  return StartsWithFolded(name, "strings.");
}

// Appends the bare name of every matching entry, files and subdirectories
// alike, each once, to `FoundFiles`, and closes the search. False when the
// first search step fails: nothing matches or the directory cannot be read.
bool ListSourceFiles(std::vector<std::string>& FoundFiles);

// The same search in `folder` (a path as the command line gives it).
bool ListSourceFilesIn(const std::string& folder, std::vector<std::string>& FoundFiles);

// The size in bytes of the entry `name` of the current directory, as the
// listing sees it: 0 for anything but a regular file, or when it cannot be had.
uint64_t ListedFileSize(const std::string& name);
