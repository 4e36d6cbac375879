// The window system on POSIX: a window is a socket in the window directory
// (socket_window.h); the message box is a line on the terminal or on stderr.
#include "notify/window_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "notify/socket_window.h"

namespace {

int NewWindowSocket(int waitMilliseconds) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0)
    return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Bounds a connect to a window that takes no more connections, and the send.
  timeval limit = {waitMilliseconds / 1000, (waitMilliseconds % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

void WriteAllTo(int fd, const std::string& text) {
  const char* bytes = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t written = write(fd, bytes, left);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    bytes += written;
    left -= static_cast<size_t>(written);
  }
}

// Waits until the user has ended a line on the terminal, or the terminal is gone.
void WaitForEnter(int tty) {
  char buffer[256];
  for (;;) {
    ssize_t got = read(tty, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n')
        return;
    }
  }
}

}  // namespace

WindowHandle FindTopLevelWindow(const char* className, int waitMilliseconds) {
  WindowHandle window;
  // A directory that another user could have made or can reach holds no window of ours.
  const std::string directory = WindowDirectoryPath();
  std::string error;
  sockaddr_un address;
  if (!CheckWindowDirectory(directory, error) || !WindowAddress(directory, className, address))
    return window;
  int fd = NewWindowSocket(waitMilliseconds);
  if (fd < 0)
    return window;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !PeerIsCurrentUser(fd)) {
    close(fd);  // a stale socket, a hung listener or another user's window: no window
    return window;
  }
  window.found = true;
  window.id = fd;
  return window;
}

bool SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wordParam,
                       int64_t longParam, int waitMilliseconds) {
  const int fd = static_cast<int>(window.id);
  WindowRequest request;
  request.message = message;
  request.wordParam = wordParam;
  request.longParam = longParam;
  unsigned char bytes[kWindowRequestSize];
  EncodeWindowRequest(request, bytes);
  if (!SendAll(fd, bytes, sizeof bytes))
    return false;
  // The reply says the window has handled the message; its value is not read.
  unsigned char reply[kWindowReplySize];
  return ReceiveAll(fd, reply, sizeof reply, waitMilliseconds) == sizeof reply;
}

void ReleaseWindow(WindowHandle window) {
  close(static_cast<int>(window.id));
}

void ShowMessageBox(const char* text, const char* caption, unsigned style) {
  (void)style;  // only MB_OK is used: the one answer is Enter
  const std::string line = std::string(caption) + ": " + text + "\n";
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    // No controlling terminal: nobody could answer, so the line goes to standard error.
    WriteAllTo(STDERR_FILENO, line);
    return;
  }
  WriteAllTo(tty, line + "[OK] Press Enter to close. ");
  WaitForEnter(tty);
  close(tty);
}
