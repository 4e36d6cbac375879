// Table files on POSIX: an exclusive temporary name, fsync, then rename(2).
#include "table/table_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* CreateTableTemp(std::string& tempName) {
  // A short name of its own, whatever the length of the target's name.
  std::string stem = "~bs" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = stem + std::to_string(attempt) + ".tmp";
    int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (errno == EEXIST)
        continue;
      break;
    }
    FILE* stream = fdopen(fd, "wb");
    if (stream)
      return stream;
    close(fd);
    unlink(tempName.c_str());
    break;
  }
  tempName.clear();
  return nullptr;
}

bool CloseTableTemp(FILE* stream) {
  bool ok = std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
  return std::fclose(stream) == 0 && ok;
}

bool ReplaceTable(const std::string& tempName, const std::string& target) {
  // rename(2) would replace a file that may not be written; refuse it, as
  // opening it for writing would.
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || access(target.c_str(), W_OK) != 0)
      return false;
  }
  return rename(tempName.c_str(), target.c_str()) == 0;
}
