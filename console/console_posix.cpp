// Standard output on POSIX: plain writes to descriptor 1.
#include "console/console_platform.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

void PrepareStandardOutput() {
  // A reader that goes away must not end the run: writes then fail with EPIPE.
  signal(SIGPIPE, SIG_IGN);
}

void WriteStandardOutput(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return;  // the run goes on whatever standard output does
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}
