// The folder watch on POSIX: inotify on the current folder, on its parent
// (for the folder's own removal or move) and on the folders that sources
// which are symbolic links point into; file stamps from stat, writers from a
// read lease, and SIGINT, SIGTERM and SIGHUP requesting a stop through a pipe.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include "source/listing.h"
#include "watch/debounce.h"
#include "watch/folder_watch.h"
#include "watch/folder_watch_platform.h"

namespace {

volatile sig_atomic_t g_stop = 0;
int g_stopPipe[2] = {-1, -1};  // written by the signal handler, read by the wait

void OnStopSignal(int) {
  int saved = errno;
  g_stop = 1;
  char byte = 1;
  ssize_t ignored = write(g_stopPipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

// Takes the bytes of stop requests out of the pipe; true when there were any.
bool TakeStopRequests() {
  bool any = false;
  char bytes[64];
  while (read(g_stopPipe[0], bytes, sizeof bytes) > 0)
    any = true;
  return any;
}

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// "dir" and "name" of "dir/name"; "/" is the folder of "/name".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

}  // namespace

#if defined(__linux__)

// What the watches are for: the folder, its parent, and the folders of link
// targets, with the names of the links whose targets they hold.
struct FolderNotifications {
  int fd = -1;
  int folderWatch = -1;
  int parentWatch = -1;        // -1 when the parent cannot be watched
  std::string nameInParent;    // the folder's own name there
  // A source that is a link: the watch of its target's folder and the target's name there.
  struct Target {
    int watch = -1;
    std::string name;
  };
  std::map<std::string, Target> links;
};

namespace {

const uint32_t kFolderMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                             IN_EXCL_UNLINK;
// The parent is watched only for what takes the folder's name away, so that
// other work there wakes the watch less.
const uint32_t kParentMask = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Where the link `name` leads: the folder and name of its target, also when
// the target does not exist (yet). False when `name` is no symbolic link.
bool LinkTarget(const std::string& name, std::string& folder, std::string& target) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return false;
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved)) {
    SplitPath(resolved, folder, target);
    return true;
  }
  // A dangling link: the folder its text names, which may exist.
  char text[PATH_MAX];
  const ssize_t length = readlink(name.c_str(), text, sizeof text - 1);
  if (length <= 0)
    return false;
  std::string path(text, static_cast<size_t>(length));
  if (path[0] != '/')
    path = "./" + path;
  std::string linkFolder;
  SplitPath(path, linkFolder, target);
  if (!realpath(linkFolder.c_str(), resolved))
    return false;
  folder = resolved;
  return true;
}

// True when some link or the watch's own folders use the watch `wd`.
bool WatchInUse(const FolderNotifications& n, int wd) {
  if (wd == n.folderWatch || wd == n.parentWatch)
    return true;
  for (const auto& link : n.links) {
    if (link.second.watch == wd)
      return true;
  }
  return false;
}

// Looks again where the source `name` leads, and watches the folder of its
// target when it is a link. A folder watched for other reasons already (the
// folder itself, its parent) keeps its mask and gains this one.
void FollowLink(FolderNotifications& n, const std::string& name) {
  const auto old = n.links.find(name);
  const int oldWatch = old == n.links.end() ? -1 : old->second.watch;
  std::string folder;
  std::string target;
  FolderNotifications::Target now;
  if (IsWatchedName(name) && LinkTarget(name, folder, target)) {
    now.watch = inotify_add_watch(n.fd, folder.c_str(), kFolderMask | IN_MASK_ADD);
    now.name = target;
  }
  if (now.watch >= 0)
    n.links[name] = now;
  else if (old != n.links.end())
    n.links.erase(old);
  if (oldWatch >= 0 && oldWatch != now.watch && !WatchInUse(n, oldWatch))
    inotify_rm_watch(n.fd, oldWatch);
}

// Follows every source of the folder that is a link, and forgets links gone.
void FollowAllLinks(FolderNotifications& n) {
  std::vector<std::string> names;
  ListSourceFiles(names);
  std::set<std::string> seen(names.begin(), names.end());
  for (const auto& link : std::map<std::string, FolderNotifications::Target>(n.links)) {
    if (seen.count(link.first) == 0)
      FollowLink(n, link.first);
  }
  for (const std::string& name : names)
    FollowLink(n, name);
}

// The sources whose targets are `name` in the folder of the watch `wd`.
void AddLinksTo(const FolderNotifications& n, int wd, const std::string& name,
                std::vector<std::string>& names) {
  for (const auto& link : n.links) {
    if (link.second.watch == wd && link.second.name == name)
      names.push_back(link.first);
  }
}

// Forgets the watch `wd`, which the system has ended (its folder is gone),
// and looks again where the links that used it lead.
void WatchEnded(FolderNotifications& n, int wd, std::set<std::string>& relinked) {
  if (wd == n.parentWatch)
    n.parentWatch = -1;  // from now on the folder is looked at from time to time
  for (auto& link : n.links) {
    if (link.second.watch == wd) {
      link.second.watch = -1;
      relinked.insert(link.first);
    }
  }
}

// Reads the waiting events into `names`; false when the folder is gone.
bool ReadNotifications(FolderNotifications& n, std::vector<std::string>& names, bool& everything) {
  alignas(inotify_event) char buffer[64 * 1024];
  std::set<std::string> relinked;
  for (;;) {
    ssize_t got = read(n.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;  // EAGAIN: all read
    for (char* at = buffer; at < buffer + got;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        everything = true;
        continue;
      }
      if (event->wd == n.folderWatch && (event->mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)))
        return false;
      if (event->mask & IN_IGNORED) {
        WatchEnded(n, event->wd, relinked);
        continue;
      }
      const std::string name = event->len > 0 ? event->name : "";
      if (event->wd == n.folderWatch && !name.empty()) {
        names.push_back(name);
        relinked.insert(name);
      }
      if (!name.empty())
        AddLinksTo(n, event->wd, name, names);
    }
  }
  // A source that was created, replaced or retargeted may lead elsewhere now.
  if (everything) {
    FollowAllLinks(n);
  } else {
    for (const std::string& name : relinked)
      FollowLink(n, name);
  }
  return true;
}

// Watches the parent of the current folder for the folder's own name.
void WatchParent(FolderNotifications& n) {
  const std::string path = StartFolderPath();
  if (path.empty() || path == "/")
    return;
  std::string parent;
  SplitPath(path, parent, n.nameInParent);
  n.parentWatch = inotify_add_watch(n.fd, parent.c_str(), kParentMask);
}

}  // namespace

FolderNotifications* OpenNotifications(std::string& note) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    note = std::string("inotify is not available (") + std::strerror(errno) + ")";
    return nullptr;
  }
  FolderNotifications* n = new FolderNotifications;
  n->fd = fd;
  n->folderWatch = inotify_add_watch(fd, ".", kFolderMask);
  if (n->folderWatch < 0) {
    note = std::string("the folder cannot be watched by inotify (") + std::strerror(errno) + ")";
    CloseNotifications(n);
    return nullptr;
  }
  WatchParent(*n);
  FollowAllLinks(*n);
  return n;
}

void CloseNotifications(FolderNotifications* notifications) {
  close(notifications->fd);
  delete notifications;
}

bool NotificationsCoverTheFolder(const FolderNotifications* notifications) {
  return notifications && notifications->parentWatch >= 0;
}

#else  // no inotify

struct FolderNotifications {
  int fd = -1;
};

FolderNotifications* OpenNotifications(std::string& note) {
  note = "this system has no inotify";
  return nullptr;
}

void CloseNotifications(FolderNotifications* notifications) {
  delete notifications;
}

bool NotificationsCoverTheFolder(const FolderNotifications*) {
  return false;
}

namespace {

bool ReadNotifications(FolderNotifications&, std::vector<std::string>&, bool&) {
  return true;
}

}  // namespace

#endif

NotifyWait WaitForNotifications(FolderNotifications* notifications, long long milliseconds,
                                std::vector<std::string>& names, bool& everything,
                                std::string& error) {
  const int fd = notifications ? notifications->fd : -1;  // poll() passes over a negative one
  pollfd watched[2] = {{g_stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
  const int limit = milliseconds < 0 ? -1 : static_cast<int>(std::min(milliseconds, 1LL << 30));
  int ready = poll(watched, 2, limit);
  if (ready < 0) {
    if (errno == EINTR)
      return NotifyWait::kQuiet;  // the caller looks at the stop request first
    error = std::string("cannot wait for changes: ") + std::strerror(errno);
    return NotifyWait::kFailed;
  }
  if (watched[0].revents != 0 && TakeStopRequests())
    return NotifyWait::kStopped;
  if (watched[1].revents & POLLIN) {
    // Events of the folder itself, and of its name in the parent, come
    // without a name: the caller then looks where the folder is.
    if (!ReadNotifications(*notifications, names, everything))
      return NotifyWait::kGone;
    return NotifyWait::kNotified;
  }
  return NotifyWait::kQuiet;
}

std::string StartFolderPath() {
  static const std::string path = [] {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
  }();
  return path;
}

FolderState CurrentFolderState() {
  const std::string path = StartFolderPath();
  // A folder that has been removed has no links left, even while it is
  // still the current folder.
  struct stat here;
  if (stat(".", &here) != 0 || here.st_nlink == 0)
    return FolderState::kRemoved;
  struct stat there;
  if (!path.empty() &&
      (stat(path.c_str(), &there) != 0 || there.st_dev != here.st_dev || there.st_ino != here.st_ino))
    return FolderState::kMoved;
  return FolderState::kHere;
}

FileStamp StampFile(const std::string& name) {
  FileStamp stamp;
  struct stat info;
  // A link is stamped by what it points to; a dangling one still exists.
  if (stat(name.c_str(), &info) != 0 && lstat(name.c_str(), &info) != 0)
    return stamp;
  stamp.exists = true;
  stamp.size = static_cast<uint64_t>(info.st_size);
#if defined(__APPLE__)
  stamp.modified = Nanoseconds(info.st_mtimespec);
#else
  stamp.modified = Nanoseconds(info.st_mtim);
#endif
  stamp.id = static_cast<uint64_t>(info.st_ino);
  return stamp;
}

FileWriters WritersOf(const std::string& name) {
#if defined(F_SETLEASE)
  // A read lease is granted only while nobody has the file open for
  // writing; it is given back at once, so a writer that opens the file now
  // waits a moment at most.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return FileWriters::kUnknown;
  FileWriters writers = FileWriters::kUnknown;
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    writers = FileWriters::kNone;
  } else if (errno == EAGAIN) {
    writers = FileWriters::kSome;
  }
  close(fd);
  return writers;
#else
  (void)name;
  return FileWriters::kUnknown;
#endif
}

long long SteadyMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void InstallStopRequest() {
  if (pipe(g_stopPipe) == 0) {
    for (int fd : g_stopPipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, O_NONBLOCK);
    }
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes that a signal interrupts go on, so a table write ends as
  // it would have; only the wait for changes returns early.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // the terminal closed: end as cleanly
  // A writer that opens a file during the look for writers breaks the lease,
  // which the system says with SIGIO; the lease is given back at once anyway.
  signal(SIGIO, SIG_IGN);
}

bool StopRequested() {
  return g_stop != 0;
}
