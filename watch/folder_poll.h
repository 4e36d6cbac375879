// Watching by looking: the source files of the folder with their stamps, and
// what differs between two looks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "watch/folder_watch.h"

using FolderSnapshot = std::map<std::string, FileStamp>;

// Every entry the source file listing gives, with its stamp.
FolderSnapshot SnapshotFolder();

// Appends the names that are in one snapshot and not the other, or in both
// with different stamps.
void SnapshotChanges(const FolderSnapshot& before, const FolderSnapshot& after,
                     std::vector<std::string>& names);
