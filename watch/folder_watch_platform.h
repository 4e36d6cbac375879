// The platform side of the folder watch: the system's notifications of
// changes in the current folder, the wait for them or for a stop request, and
// whether the folder is still there.
#pragma once

#include <string>
#include <vector>

// The notifications of one folder: inotify (POSIX), ReadDirectoryChangesW (Windows).
struct FolderNotifications;

// Starts the notifications for the current folder; null, with the reason in
// `note`, where the system cannot give them.
FolderNotifications* OpenNotifications(std::string& note);
void CloseNotifications(FolderNotifications* notifications);

enum class NotifyWait {
  kQuiet,     // nothing within the time: the time is up
  kNotified,  // `names` or `everything` says what changed
  kStopped,   // a stop was requested
  kGone,      // the folder was removed
  kFailed,    // the notifications broke; `error` says why
};

// Waits at most `milliseconds` for a stop request or, when `notifications`
// is not null, for changes, whose names it appends (`everything` when some
// were lost). May return kQuiet early.
NotifyWait WaitForNotifications(FolderNotifications* notifications, long long milliseconds,
                                std::vector<std::string>& names, bool& everything,
                                std::string& error);

// True when the current folder has been removed (or, on Windows, can no
// longer be found under its name).
bool CurrentFolderIsGone();
