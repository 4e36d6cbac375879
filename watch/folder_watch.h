// The watch on the current folder, behind one header: inotify (POSIX) or
// ReadDirectoryChangesW (Windows), or a look at the folder every 500 ms; the
// request to stop (SIGINT/SIGTERM, Ctrl-C/Ctrl-Break); file stamps, and
// whether another program has a file open for writing.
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

// Whether other programs have a file open for writing, as far as the system
// tells: a file that a program still writes may give a torn text.
enum class FileWriters {
  kNone,     // nobody: what is read now is what the last writer left
  kSome,     // a program has it open for writing
  kUnknown,  // the system does not tell (for instance for a file of another user)
};

// The writers of the entry `name` of the current folder (of its target, for a
// link). Looking takes no time worth speaking of and leaves the file to its
// writers.
FileWriters WritersOf(const std::string& name);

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

// A watch that looks at the folder looks now, before its time, and appends
// the names of what changed since its last look; one that is notified has
// nothing to add.
void LookNow(FolderWatch* watch, std::vector<std::string>& names);

enum class WatchStatus {
  kChanges,      // `names` holds the names of entries that changed
  kTimeout,      // nothing happened within the time given
  kStopped,      // a stop was requested (each request is told once)
  kFolderGone,   // the folder itself was removed
  kFolderMoved,  // the folder is no longer at its path; `error` says where that was
  kFailed,       // the watch broke; `error` says why
};

// Waits until entries of the folder change, a stop is requested, the folder
// is removed or moved, or `timeoutMilliseconds` pass (-1: no limit). Appends
// the names of the changed entries, each bare; sets `everything` when changes
// were lost and every entry must be looked at again. With notifications that
// tell of the folder's own removal and move, nothing happens while nothing
// changes: no look, no timer.
WatchStatus WaitForChanges(FolderWatch* watch, int timeoutMilliseconds,
                           std::vector<std::string>& names, bool& everything, std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP (POSIX), Ctrl-C, Ctrl-Break and closing the
// console (Windows) do not end the process: they request a stop, which the
// program takes between two steps, never in the middle of a table write.
void InstallStopRequest();
// True once a stop has been requested.
bool StopRequested();

// Milliseconds of a clock that only goes forward.
long long SteadyMilliseconds();
