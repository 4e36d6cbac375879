// OpenRegularFile on POSIX: opened without blocking, then checked to be a regular file.
#include "base/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

FILE* Refuse(int fd, FileStatus& status, int reason) {
  if (fd != -1)
    close(fd);
  status = FileFailure(std::strerror(reason), reason == ENOENT || reason == ENOTDIR);
  return nullptr;
}

}  // namespace

FILE* OpenRegularFile(const std::string& name, FileStatus& status) {
  // O_NONBLOCK keeps a FIFO without a writer from holding up the run.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd == -1)
    return Refuse(fd, status, errno);
  struct stat info;
  if (fstat(fd, &info) != 0)
    return Refuse(fd, status, errno);
  if (S_ISDIR(info.st_mode))
    return Refuse(fd, status, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    status = FileFailure("not a regular file");
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
    return Refuse(fd, status, errno);
  FILE* stream = fdopen(fd, "rb");
  if (!stream)
    return Refuse(fd, status, errno);
  status = FileStatus{true, false, {}};
  return stream;
}

FILE* StandardInputAsBytes() {
  return stdin;
}
