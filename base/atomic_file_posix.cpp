// Atomic files on POSIX: open(2) with O_EXCL, fsync, rename(2), and fsync of the folder.
#include "base/atomic_file_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

const char kPathSeparators[] = "/";

unsigned long CurrentProcessNumber() {
  return static_cast<unsigned long>(getpid());
}

NewFileResult CreateNewFile(const std::string& name, int& descriptor, std::string& error) {
  descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor != -1)
    return NewFileResult::kCreated;
  if (errno == EEXIST)
    return NewFileResult::kNameTaken;
  error = std::strerror(errno);
  return NewFileResult::kFailed;
}

FILE* OpenStream(int descriptor) {
  return fdopen(descriptor, "wb");
}

void CloseDescriptor(int descriptor) {
  close(descriptor);
}

bool SyncFile(FILE* stream, std::string& error) {
  if (fsync(fileno(stream)) == 0)
    return true;
  error = std::strerror(errno);
  return false;
}

bool RenameOver(const std::string& from, const std::string& target, std::string& error) {
  // rename(2) would replace a file that may not be written, or a special
  // file; refuse them, as opening them for writing would.
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = std::strerror(EISDIR);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error = "not a regular file";
      return false;
    }
    if (access(target.c_str(), W_OK) != 0) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (rename(from.c_str(), target.c_str()) == 0)
    return true;
  error = std::strerror(errno);
  return false;
}

void SyncFolder(const std::string& folder) {
  // The rename has happened whatever this gives: a failure here cannot
  // bring the old file back, so it is not reported as the write's.
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1)
    return;
  fsync(fd);
  close(fd);
}
