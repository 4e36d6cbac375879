// The folder watch on every platform: the system's notifications or a look
// every 500 ms, and, where the notifications do not tell of it, a look every
// 500 ms whether the folder is still where it was.
#include "watch/folder_watch.h"

#include "watch/folder_poll.h"
#include "watch/folder_watch_platform.h"

struct FolderWatch {
  FolderNotifications* notifications = nullptr;  // null: polling
  FolderSnapshot snapshot;
  long long nextLook = -1;  // -1: no look from time to time
};

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.exists == b.exists && a.size == b.size && a.modified == b.modified && a.id == b.id;
}

namespace {

// What the folder's state means for the watch; kChanges while it is where it was.
WatchStatus FolderStatus(std::string& error) {
  switch (CurrentFolderState()) {
    case FolderState::kHere:
      return WatchStatus::kChanges;
    case FolderState::kRemoved:
      return WatchStatus::kFolderGone;
    case FolderState::kMoved:
      break;
  }
  error = "the watched folder has been moved away from " + StartFolderPath();
  return WatchStatus::kFolderMoved;
}

}  // namespace

FolderWatch* OpenFolderWatch(bool poll, std::string& note, std::string& error) {
  if (CurrentFolderState() != FolderState::kHere) {
    error = "the current folder cannot be found";
    return nullptr;
  }
  FolderWatch* watch = new FolderWatch;
  if (!poll)
    watch->notifications = OpenNotifications(note);
  if (!watch->notifications)
    watch->snapshot = SnapshotFolder();
  if (!NotificationsCoverTheFolder(watch->notifications))
    watch->nextLook = SteadyMilliseconds() + kPollMilliseconds;
  return watch;
}

void CloseFolderWatch(FolderWatch* watch) {
  if (watch && watch->notifications)
    CloseNotifications(watch->notifications);
  delete watch;
}

bool FolderWatchPolls(const FolderWatch* watch) {
  return watch->notifications == nullptr;
}

void LookNow(FolderWatch* watch, std::vector<std::string>& names) {
  if (!watch->notifications)
    LookForChanges(watch->snapshot, names);
}

WatchStatus WaitForChanges(FolderWatch* watch, int timeoutMilliseconds,
                           std::vector<std::string>& names, bool& everything, std::string& error) {
  const long long deadline =
      timeoutMilliseconds < 0 ? -1 : SteadyMilliseconds() + timeoutMilliseconds;
  for (;;) {
    const long long now = SteadyMilliseconds();
    // Where the notifications do not tell of the folder's own removal (inotify
    // does not while it is the current folder, which keeps it alive until it
    // is left, and the parent may not be watched), whether it is there is
    // looked at every kPollMilliseconds.
    if (watch->nextLook >= 0 && now >= watch->nextLook) {
      watch->nextLook = now + kPollMilliseconds;
      const WatchStatus folder = FolderStatus(error);
      if (folder != WatchStatus::kChanges)
        return folder;
      if (!watch->notifications && LookForChanges(watch->snapshot, names))
        return WatchStatus::kChanges;
    }
    // Changes already told are taken also when the time is up.
    const long long wait = watch->nextLook < 0 && deadline < 0
                               ? -1
                               : WaitLimit(now, deadline, watch->nextLook < 0 ? deadline : watch->nextLook);
    switch (WaitForNotifications(watch->notifications, wait, names, everything, error)) {
      case NotifyWait::kQuiet:
        break;
      case NotifyWait::kNotified: {
        const WatchStatus folder = FolderStatus(error);
        if (folder != WatchStatus::kChanges)
          return folder;
        if (!names.empty() || everything)
          return WatchStatus::kChanges;
        break;
      }
      case NotifyWait::kStopped:
        return WatchStatus::kStopped;
      case NotifyWait::kGone:
        return FolderStatus(error) == WatchStatus::kFolderMoved ? WatchStatus::kFolderMoved
                                                                 : WatchStatus::kFolderGone;
      case NotifyWait::kFailed:
        return WatchStatus::kFailed;
    }
    if (deadline >= 0 && SteadyMilliseconds() >= deadline) {
      const WatchStatus folder = FolderStatus(error);
      return folder != WatchStatus::kChanges ? folder : WatchStatus::kTimeout;
    }
  }
}
