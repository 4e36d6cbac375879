// The watch on the current folder, behind one header: inotify (POSIX) or
// ReadDirectoryChangesW (Windows), or a look at the folder every 500 ms; the
// request to stop (SIGINT/SIGTERM, Ctrl-C/Ctrl-Break); and file stamps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What identifies one state of a file: a write changes its size or
// modification time, a replace by rename its id.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds (POSIX) or 100-nanosecond units (Windows)
  uint64_t id = 0;       // the inode or the file index
};

bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) {
  return !(a == b);
}

// The stamp of the entry `name` of the current folder; `exists` is false when
// there is none.
FileStamp StampFile(const std::string& name);

// How often the folder is looked at when there are no notifications.
const int kPollMilliseconds = 500;

struct FolderWatch;

// Starts watching the current folder, by notifications or, with `poll`, by
// looking at it every kPollMilliseconds. Where notifications are not to be
// had it polls and says why in `note`. Null with the reason in `error` when
// the folder cannot be watched at all.
FolderWatch* OpenFolderWatch(bool poll, std::string& note, std::string& error);
void CloseFolderWatch(FolderWatch* watch);

// True when `watch` looks at the folder instead of being notified.
bool FolderWatchPolls(const FolderWatch* watch);

enum class WatchStatus {
  kChanges,     // `names` holds the names of entries that changed
  kTimeout,     // nothing happened within the time given
  kStopped,     // a stop was requested
  kFolderGone,  // the folder itself was removed
  kFailed,      // the watch broke; `error` says why
};

// Waits until entries of the folder change, a stop is requested, the folder
// is removed or `timeoutMilliseconds` pass (-1: no limit). Appends the names
// of the changed entries, each bare; sets `everything` when changes were lost
// and every entry must be looked at again.
WatchStatus WaitForChanges(FolderWatch* watch, int timeoutMilliseconds,
                           std::vector<std::string>& names, bool& everything, std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP (POSIX), Ctrl-C, Ctrl-Break and closing the
// console (Windows) do not end the process: they request a stop, which the
// program takes between two steps, never in the middle of a table write.
void InstallStopRequest();
bool StopRequested();

// Milliseconds of a clock that only goes forward.
long long SteadyMilliseconds();
