// The folder watch on POSIX: inotify on the current folder, file stamps from
// stat, and SIGINT, SIGTERM and SIGHUP requesting a stop through a pipe.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include "watch/folder_watch.h"
#include "watch/folder_watch_platform.h"

struct FolderNotifications {
  int fd = -1;
};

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

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

#if defined(__linux__)
const uint32_t kNotifyMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Reads the waiting events into `names`; false when the folder is gone.
bool ReadNotifications(int fd, std::vector<std::string>& names, bool& everything) {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return true;  // EAGAIN: all read
    for (char* at = buffer; at < buffer + got;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED))
        return false;
      if (event->mask & IN_Q_OVERFLOW)
        everything = true;
      else if (event->len > 0)
        names.emplace_back(event->name);
    }
  }
}

int NotificationsFd(std::string& note) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    note = std::string("inotify is not available (") + std::strerror(errno) + ")";
    return -1;
  }
  if (inotify_add_watch(fd, ".", kNotifyMask) < 0) {
    note = std::string("the folder cannot be watched by inotify (") + std::strerror(errno) + ")";
    close(fd);
    return -1;
  }
  return fd;
}
#else
bool ReadNotifications(int, std::vector<std::string>&, bool&) {
  return true;
}

int NotificationsFd(std::string& note) {
  note = "this system has no inotify";
  return -1;
}
#endif

}  // namespace

FolderNotifications* OpenNotifications(std::string& note) {
  int fd = NotificationsFd(note);
  if (fd < 0)
    return nullptr;
  FolderNotifications* notifications = new FolderNotifications;
  notifications->fd = fd;
  return notifications;
}

void CloseNotifications(FolderNotifications* notifications) {
  close(notifications->fd);
  delete notifications;
}

NotifyWait WaitForNotifications(FolderNotifications* notifications, long long milliseconds,
                                std::vector<std::string>& names, bool& everything,
                                std::string& error) {
  const int fd = notifications ? notifications->fd : -1;  // poll() passes over a negative one
  pollfd watched[2] = {{g_stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
  int ready = poll(watched, 2, static_cast<int>(milliseconds));
  if (ready < 0) {
    if (errno == EINTR)
      return NotifyWait::kQuiet;  // the caller looks at the stop request first
    error = std::string("cannot wait for changes: ") + std::strerror(errno);
    return NotifyWait::kFailed;
  }
  if (g_stop)
    return NotifyWait::kStopped;
  if (watched[1].revents & POLLIN) {
    if (!ReadNotifications(fd, names, everything))
      return NotifyWait::kGone;
    return NotifyWait::kNotified;
  }
  return NotifyWait::kQuiet;
}

bool CurrentFolderIsGone() {
  // A folder that has been removed has no links left, even while it is
  // still the current folder.
  struct stat info;
  return stat(".", &info) != 0 || info.st_nlink == 0;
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
}

bool StopRequested() {
  return g_stop != 0;
}
