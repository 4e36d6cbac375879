// The folder watch on every platform: the system's notifications or a look
// every 500 ms, and a look every 500 ms whether the folder is still there.
#include "watch/folder_watch.h"

#include "watch/folder_poll.h"
#include "watch/folder_watch_platform.h"

struct FolderWatch {
  FolderNotifications* notifications = nullptr;  // null: polling
  FolderSnapshot snapshot;
  long long nextLook = 0;
};

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.exists == b.exists && a.size == b.size && a.modified == b.modified && a.id == b.id;
}

FolderWatch* OpenFolderWatch(bool poll, std::string& note, std::string& error) {
  if (CurrentFolderIsGone()) {
    error = "the current folder cannot be found";
    return nullptr;
  }
  FolderWatch* watch = new FolderWatch;
  if (!poll)
    watch->notifications = OpenNotifications(note);
  if (!watch->notifications)
    watch->snapshot = SnapshotFolder();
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

WatchStatus WaitForChanges(FolderWatch* watch, int timeoutMilliseconds,
                           std::vector<std::string>& names, bool& everything, std::string& error) {
  const long long deadline =
      timeoutMilliseconds < 0 ? -1 : SteadyMilliseconds() + timeoutMilliseconds;
  for (;;) {
    if (StopRequested())
      return WatchStatus::kStopped;
    const long long now = SteadyMilliseconds();
    // Notifications may tell nothing of the folder's own removal (inotify
    // does not while it is the current folder, which keeps it alive until
    // it is left), so whether it is there is looked at every kPollMilliseconds.
    if (now >= watch->nextLook) {
      watch->nextLook = now + kPollMilliseconds;
      if (CurrentFolderIsGone())
        return WatchStatus::kFolderGone;
      if (!watch->notifications && LookForChanges(watch->snapshot, names))
        return WatchStatus::kChanges;
    }
    if (deadline >= 0 && now >= deadline)
      return CurrentFolderIsGone() ? WatchStatus::kFolderGone : WatchStatus::kTimeout;
    switch (WaitForNotifications(watch->notifications, WaitLimit(now, deadline, watch->nextLook),
                                 names, everything, error)) {
      case NotifyWait::kQuiet:
        break;
      case NotifyWait::kNotified:
        if (CurrentFolderIsGone())
          return WatchStatus::kFolderGone;
        if (!names.empty() || everything)
          return WatchStatus::kChanges;
        break;
      case NotifyWait::kStopped:
        return WatchStatus::kStopped;
      case NotifyWait::kGone:
        return WatchStatus::kFolderGone;
      case NotifyWait::kFailed:
        return WatchStatus::kFailed;
    }
  }
}
