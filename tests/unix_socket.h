// POSIX test helpers for Unix-domain sockets: bind, listen and connect by
// path, and a listener that runs as another user.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_util.h"

const uid_t kOtherUser = kUnprivilegedUser;

inline sockaddr_un UnixAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

// A socket bound to `path` (a socket file appears there), not listening; -1 on failure.
inline int BindUnix(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = UnixAddress(path);
  if (path.size() >= sizeof address.sun_path ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A socket listening at `path`; -1 on failure.
inline int ListenUnix(const std::string& path) {
  int fd = BindUnix(path);
  if (fd >= 0 && listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connects to the socket at `path`; -1 when that fails.
inline int ConnectUnix(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = UnixAddress(path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool WaitReadable(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  return poll(&ready, 1, 10000) == 1;
}

// For a forked child: become kOtherUser, or end with status 3.
inline void DropToOtherUser() {
  if (!BecomeUnprivilegedUser())
    _exit(3);
}

// Kills and reaps a forked child when the test ends, however it ends.
struct ChildGuard {
  explicit ChildGuard(pid_t child) : pid(child) {}
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  pid_t pid;
};

// Forks a child that binds `path` as the caller and then listens on it as
// kOtherUser (needs root). Returns the child once it listens, or -1.
inline pid_t ListenAsOtherUser(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0)
    return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = BindUnix(path);
    if (fd < 0)
      _exit(2);
    DropToOtherUser();
    if (listen(fd, 4) != 0)
      _exit(4);
    ssize_t written = write(ready[1], "r", 1);
    (void)written;
    sleep(60);  // until killed, and ends by itself should the test die
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  bool listening = pid > 0 && WaitReadable(ready[0]) && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (pid > 0 && !listening) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}
