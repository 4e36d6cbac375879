// The window directory, its checks, the peer check and the request format of
// POSIX top-level windows.
#include "notify/socket_window.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/byte_order.h"

namespace {

// The mask keeps the permission, set-id and sticky bits, at most four octal digits, so the text
// fits the buffer; a directory's 040755 becomes "0755".
std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Monotonic time does not jump when the system clock is set, so a deadline built on it holds; only
// differences between two readings mean anything.
long long MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void EncodeWindowRequest(const WindowRequest& request, unsigned char bytes[kWindowRequestSize]) {
  PutUint32(bytes, request.message);
  // Bytes 4 to 7 carry nothing and decoding skips them, but they are written so that the caller's
  // uninitialised buffer does not go over the connection.
  PutUint32(bytes + 4, 0);
  PutUint64(bytes + 8, request.wordParam);
  // The cast keeps the bit pattern of a negative value, and DecodeWindowRequest casts it back.
  PutUint64(bytes + 16, static_cast<uint64_t>(request.longParam));
}

WindowRequest DecodeWindowRequest(const unsigned char bytes[kWindowRequestSize]) {
  WindowRequest request;
  request.message = GetUint32(bytes);
  request.wordParam = GetUint64(bytes + 8);
  request.longParam = static_cast<int64_t>(GetUint64(bytes + 16));
  return request;
}

void EncodeWindowReply(int64_t result, unsigned char bytes[kWindowReplySize]) {
  PutUint64(bytes, static_cast<uint64_t>(result));
}

std::string WindowDirectoryPath(std::string* note) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const std::string fallback = "/tmp/winmsg-" + std::to_string(geteuid());
  // Unset, empty and relative values all take the fallback, and `note` stays untouched.
  if (!runtime || runtime[0] != '/')
    return fallback;
  const std::string directory = std::string(runtime) + "/winmsg";
  // With the 108-byte sun_path of Linux, a directory of 75 characters passes (75 + 32 = 107) and
  // one of 76 does not, which is the limit the note reports.
  if (directory.size() + kWindowClassRoom < sizeof(sockaddr_un{}.sun_path))
    return directory;
  if (note)
    *note = "XDG_RUNTIME_DIR is too long for a socket path in it (" +
            std::to_string(directory.size()) + " of at most " +
            std::to_string(sizeof(sockaddr_un{}.sun_path) - kWindowClassRoom - 1) +
            " characters for " + directory + "); the window is in " + fallback + " instead";
  return fallback;
}

bool CheckWindowDirectory(const std::string& path, std::string& error) {
  struct stat info;
  // lstat examines the path itself; stat would follow a link, and the symbolic link test below
  // could never succeed.
  if (lstat(path.c_str(), &info) != 0) {
    error = "cannot examine " + path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    error = path + " is a symbolic link";
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = path + " is not a directory";
    return false;
  }
  if (info.st_uid != geteuid()) {
    error = path + " belongs to user " + std::to_string(info.st_uid);
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    error = path + " is open to group or others (mode " + OctalMode(info.st_mode) + ")";
    return false;
  }
  return true;
}

bool MakeWindowDirectory(const std::string& path, std::string& error) {
  // An existing path is no failure here: the check below decides whether it will do, since mkdir
  // leaves its owner and mode as they were.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  return CheckWindowDirectory(path, error);
}

bool WindowAddress(const std::string& directory, const char* className, sockaddr_un& address) {
  const std::string path = directory + "/" + className;
  // A path as long as sun_path is refused too, because the copy below includes the terminating
  // NUL.
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Compares effective user ids; when the credentials cannot be read, the peer counts as a stranger.
bool PeerIsCurrentUser(int fd) {
#if defined(SO_PEERCRED)
  ucred credentials;
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials)
    return false;
  return credentials.uid == geteuid();
#else
  uid_t uid;
  gid_t gid;
  if (getpeereid(fd, &uid, &gid) != 0)
    return false;
  return uid == geteuid();
#endif
}

bool SendAll(int fd, const unsigned char* bytes, size_t size) {
#if defined(MSG_NOSIGNAL)
  const int flags = MSG_NOSIGNAL;
#else
  const int flags = 0;  // both programs ignore SIGPIPE, so EPIPE comes back instead
#endif
  // send may take only part of the bytes, so the loop moves on by what went out. A send time-out
  // set on the socket ends it as a failure, perhaps after a partial write.
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, flags);
    if (sent < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

size_t ReceiveAll(int fd, unsigned char* bytes, size_t size, int timeoutMilliseconds) {
  // One deadline covers all the reads, so a peer that sends byte by byte cannot stretch the wait;
  // each poll gets only the time left.
  const long long deadline = MonotonicMilliseconds() + timeoutMilliseconds;
  size_t got = 0;
  while (got < size) {
    long long left = deadline - MonotonicMilliseconds();
    if (left <= 0)
      break;
    pollfd ready = {fd, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled <= 0)
      break;
    ssize_t received = recv(fd, bytes + got, size - got, 0);
    if (received < 0 && errno == EINTR)
      continue;
    // Zero is the end of the stream. The bytes that came before it still count, so callers compare
    // the result with the size they need.
    if (received <= 0)
      break;
    got += static_cast<size_t>(received);
  }
  return got;
}
