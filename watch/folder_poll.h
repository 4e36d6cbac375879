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

// Looks at the folder again: appends what changed since `snapshot` to `names`
// and keeps the new snapshot. True when something changed.
bool LookForChanges(FolderSnapshot& snapshot, std::vector<std::string>& names);

// How long a wait that began at `now` may last, in milliseconds: until
// `deadline` (-1: none) but not past `nextLook`.
long long WaitLimit(long long now, long long deadline, long long nextLook);
