// SnapshotFolder and SnapshotChanges, the same on every platform.
#include "watch/folder_poll.h"

#include "source/listing.h"

// Finds changes by comparing two stamped listings of the folder: LookForChanges takes a new one,
// compares it with the caller's and puts it in its place, so the next look reports only later
// differences.
FolderSnapshot SnapshotFolder() {
  std::vector<std::string> names;
  ListSourceFiles(names);
  FolderSnapshot snapshot;
  for (const std::string& name : names)
    snapshot[name] = StampFile(name);
  return snapshot;
}

void SnapshotChanges(const FolderSnapshot& before, const FolderSnapshot& after,
                     std::vector<std::string>& names) {
  for (const auto& [name, stamp] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != stamp)
      names.push_back(name);
  }
  for (const auto& [name, stamp] : before) {
    if (after.count(name) == 0)
      names.push_back(name);
  }
}

bool LookForChanges(FolderSnapshot& snapshot, std::vector<std::string>& names) {
  FolderSnapshot now = SnapshotFolder();
  // The caller's list may already hold names, so only its growth counts as a change.
  const size_t before = names.size();
  SnapshotChanges(snapshot, now, names);
  snapshot = std::move(now);
  return names.size() > before;
}

long long WaitLimit(long long now, long long deadline, long long nextLook) {
  long long wait = nextLook - now;
  if (deadline >= 0 && deadline - now < wait)
    wait = deadline - now;
  // A time already past gives 0, as WaitForChanges uses -1 for no limit; now 1000, deadline 1200
  // and nextLook 1500 give 200.
  return wait < 0 ? 0 : wait;
}
