// The platform side of the folder watch: the system's notifications of
// changes in the current folder, the wait for them or for a stop request, and
// where the folder is.
#pragma once

#include <string>
#include <vector>

// The notifications of one folder: inotify (POSIX), ReadDirectoryChangesW (Windows).
struct FolderNotifications;

// Starts the notifications for the current folder; null, with the reason in
// `note`, where the system cannot give them.
FolderNotifications* OpenNotifications(std::string& note);
void CloseNotifications(FolderNotifications* notifications);

// True when the notifications also tell when the folder itself is removed or
// moved, so that it need not be looked at from time to time.
bool NotificationsCoverTheFolder(const FolderNotifications* notifications);

enum class NotifyWait {
  kQuiet,     // nothing within the time: the time is up
  kNotified,  // `names` or `everything` says what changed, or the folder itself changed
  kStopped,   // a stop was requested (each request is told once)
  kGone,      // the folder was removed
  kFailed,    // the notifications broke; `error` says why
};

// Waits at most `milliseconds` (-1: no limit) for a stop request or, when
// `notifications` is not null, for changes, whose names it appends
// (`everything` when some were lost). May return kQuiet early.
NotifyWait WaitForNotifications(FolderNotifications* notifications, long long milliseconds,
                                std::vector<std::string>& names, bool& everything,
                                std::string& error);

enum class FolderState {
  kHere,     // the current folder is where it was when the watch began
  kRemoved,  // it has been removed
  kMoved,    // it is no longer at its path: moved away, or replaced by another
};

// The state of the current folder; its path is the one it had at the first call.
FolderState CurrentFolderState();

// The path of the current folder at the first call of CurrentFolderState.
std::string StartFolderPath();
