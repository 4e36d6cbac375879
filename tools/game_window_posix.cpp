// The stand-in game's window on POSIX: a listening socket in the window
// directory that answers each request once the game has handled it.
#include "tools/game_window.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include "notify/socket_window.h"

namespace {

int g_listener = -1;
std::string g_socketPath;
struct stat g_socketInfo;  // to remove the socket only while it is still ours
int g_wakeup[2] = {-1, -1};  // written by the signal handler, read by the loop

void OnStopSignal(int) {
  int saved = errno;
  char byte = 1;
  ssize_t ignored = write(g_wakeup[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void SetCloseOnExec(int fd) {
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool InstallStopSignals(std::string& error) {
  if (pipe(g_wakeup) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  SetCloseOnExec(g_wakeup[0]);
  SetCloseOnExec(g_wakeup[1]);
  fcntl(g_wakeup[1], F_SETFL, O_NONBLOCK);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a sender that has gone away gives EPIPE
  return true;
}

// True when something accepts connections at `address`.
bool SomeoneListens(const sockaddr_un& address) {
  int probe = socket(AF_UNIX, SOCK_STREAM, 0);
  if (probe < 0)
    return false;
  fcntl(probe, F_SETFL, O_NONBLOCK);  // a listener with a full queue answers EAGAIN at once
  bool listens = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                 errno == EAGAIN;
  close(probe);
  return listens;
}

// Binds `fd` to `address`, taking over the socket file of a window that ended
// without removing it, but never one that is open or a file of another kind.
bool BindWindow(int fd, const sockaddr_un& address, const char* className, std::string& error) {
  const sockaddr* where = reinterpret_cast<const sockaddr*>(&address);
  if (bind(fd, where, sizeof address) == 0)
    return true;
  if (errno == EADDRINUSE) {
    struct stat info;
    if (lstat(address.sun_path, &info) == 0 && S_ISSOCK(info.st_mode) && !SomeoneListens(address) &&
        unlink(address.sun_path) == 0 && bind(fd, where, sizeof address) == 0)
      return true;
    error = std::string("a window of class '") + className + "' is already open at " +
            address.sun_path;
    return false;
  }
  error = std::string("cannot bind ") + address.sun_path + ": " + std::strerror(errno);
  return false;
}

// Takes one request from `fd`, hands it to the game and answers with its result.
void ServeConnection(int fd) {
  if (!PeerIsCurrentUser(fd)) {
    PrintGameLine("Ignored a connection from another user");
    return;
  }
  timeval limit = {kWindowWaitMilliseconds / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  unsigned char bytes[kWindowRequestSize];
  size_t got = ReceiveAll(fd, bytes, sizeof bytes, kWindowWaitMilliseconds);
  if (got == 0)
    return;  // a look whether the window is there, without a message
  if (got < sizeof bytes) {
    PrintGameLine("Ignored a short request of " + std::to_string(got) + " bytes");
    return;
  }
  WindowRequest request = DecodeWindowRequest(bytes);
  int64_t result = HandleGameMessage(request.message, request.wordParam, request.longParam);
  unsigned char reply[kWindowReplySize];
  EncodeWindowReply(result, reply);
  SendAll(fd, reply, sizeof reply);
}

}  // namespace

bool OpenGameWindow(const char* className, std::string& error, std::string& note) {
  const std::string directory = WindowDirectoryPath(&note);
  if (!MakeWindowDirectory(directory, error))
    return false;
  sockaddr_un address;
  if (!WindowAddress(directory, className, address)) {
    error = "the window's path in " + directory + " is too long for a socket";
    return false;
  }
  if (!InstallStopSignals(error))
    return false;
  g_listener = socket(AF_UNIX, SOCK_STREAM, 0);
  if (g_listener < 0) {
    error = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  SetCloseOnExec(g_listener);
  if (!BindWindow(g_listener, address, className, error)) {
    close(g_listener);
    g_listener = -1;
    return false;
  }
  g_socketPath = address.sun_path;
  lstat(g_socketPath.c_str(), &g_socketInfo);
  if (listen(g_listener, 16) != 0) {
    error = std::string("cannot listen: ") + std::strerror(errno);
    CloseGameWindow();
    return false;
  }
  return true;
}

void RunGameWindow(bool hung) {
  for (;;) {
    // A hung window leaves its connections waiting and only watches for the stop signal.
    pollfd watched[2] = {{g_wakeup[0], POLLIN, 0}, {hung ? -1 : g_listener, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    if (watched[0].revents != 0)
      return;
    if (watched[1].revents & POLLIN) {
      int fd = accept(g_listener, nullptr, nullptr);
      if (fd >= 0) {
        SetCloseOnExec(fd);
        ServeConnection(fd);
        close(fd);
      }
    }
  }
}

void CloseGameWindow() {
  if (g_listener >= 0) {
    struct stat info;
    if (lstat(g_socketPath.c_str(), &info) == 0 && info.st_dev == g_socketInfo.st_dev &&
        info.st_ino == g_socketInfo.st_ino)
      unlink(g_socketPath.c_str());
    close(g_listener);
    g_listener = -1;
  }
}
