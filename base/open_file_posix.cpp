// OpenRegularFile on POSIX: opened without blocking, then checked to be a regular file.
#include "base/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

FILE* Refuse(int fd, FileStatus& status, int reason, NotAFile what = NotAFile::kNone) {
  if (fd != -1)
    close(fd);
  status = FileFailure(std::strerror(reason), reason == ENOENT || reason == ENOTDIR, what);
  return nullptr;
}

// What a special file is.
NotAFile KindOf(mode_t mode) {
  if (S_ISFIFO(mode))
    return NotAFile::kFifo;
  if (S_ISSOCK(mode))
    return NotAFile::kSocket;
  return NotAFile::kDevice;
}

}  // namespace

FILE* OpenRegularFile(const std::string& name, FileStatus& status) {
  // O_NONBLOCK keeps a FIFO without a writer from holding up the run.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd == -1) {
    const int reason = errno;
    // Not there: the name itself may still be there, as a link to nothing.
    // A socket (or a device without a driver) cannot be opened at all.
    struct stat link;
    NotAFile what = reason == ENXIO ? NotAFile::kSocket : NotAFile::kNone;
    if (reason == ENOENT && lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      what = NotAFile::kDanglingLink;
    return Refuse(fd, status, reason, what);
  }
  struct stat info;
  if (fstat(fd, &info) != 0)
    return Refuse(fd, status, errno);
  if (S_ISDIR(info.st_mode))
    return Refuse(fd, status, EISDIR, NotAFile::kFolder);
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    status = FileFailure("not a regular file", false, KindOf(info.st_mode));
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
