// Preloaded into a program under test (LD_PRELOAD), this makes every fsync
// and fdatasync of a regular file fail with EIO, as a disk that cannot put
// the data on it does; the syncs of folders go through. A write that leaves
// out its sync is then seen to succeed, and the test of it fails.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>

namespace {

bool IsRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

template <class Function>
int PassOn(const char* name, int fd) {
  Function next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd);
}

}  // namespace

extern "C" int fsync(int fd) {
  if (IsRegularFile(fd)) {
    errno = EIO;
    return -1;
  }
  return PassOn<int (*)(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd) {
  if (IsRegularFile(fd)) {
    errno = EIO;
    return -1;
  }
  return PassOn<int (*)(int)>("fdatasync", fd);
}
