// Positional reads and writes on POSIX: pread(2) and pwrite(2) on the
// stream's descriptor, and where Linux has them fallocate(2),
// sync_file_range(2) and posix_fadvise(2).
#include "base/positional_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

bool HasPositionalAccess(FILE* stream) {
  // A stream in memory, such as one from fmemopen, has no descriptor, and fileno gives -1 for it.
  return fileno(stream) >= 0;
}

// Goes past the stream's own buffer: bytes written with fwrite and not yet flushed are not seen
// here.
bool ReadAt(FILE* stream, uint64_t offset, void* bytes, size_t length) {
  const int fd = fileno(stream);
  char* at = static_cast<char*>(bytes);
  while (length > 0) {
    // pread may give less than asked, so the loop goes on behind what came: with 10 bytes wanted
    // at offset 100 and 4 read, the next call asks for 6 at 104.
    const ssize_t got = pread(fd, at, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    // 0 is the end of the file before `length` bytes were read; errno says nothing about that
    // case.
    if (got <= 0)
      return false;
    at += got;
    offset += uint64_t(got);
    length -= size_t(got);
  }
  return true;
}

bool WriteAt(FILE* stream, uint64_t offset, const void* bytes, size_t length) {
  const int fd = fileno(stream);
  const char* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t written = pwrite(fd, at, length, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return false;
    // A write of 0 bytes sets no errno, so one is supplied to keep the promise in the header;
    // trying again instead could loop forever.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    at += written;
    offset += uint64_t(written);
    length -= size_t(written);
  }
  return true;
}

void StartWriteBack(FILE* stream, uint64_t offset, uint64_t length) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  sync_file_range(fileno(stream), static_cast<off_t>(offset), static_cast<off_t>(length),
                  SYNC_FILE_RANGE_WRITE);
#else
  (void)stream;
  (void)offset;
  (void)length;
#endif
}

Reservation ReserveRoom(FILE* stream, uint64_t length) {
#if defined(__linux__)
  // fallocate rejects a length of 0 with EINVAL, which would come out below as kNotOffered.
  if (length == 0)
    return Reservation::kReserved;
  int result;
  do {
    // Mode 0 also extends the file's size to `length`, not just its allocated blocks.
    result = fallocate(fileno(stream), 0, 0, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result == 0)
    return Reservation::kReserved;
  return errno == ENOSPC || errno == EDQUOT ? Reservation::kNoRoom : Reservation::kNotOffered;
#else
  (void)stream;
  (void)length;
  return Reservation::kNotOffered;
#endif
}

void DropCachedPages(const char* path) {
#if defined(__linux__) && defined(POSIX_FADV_DONTNEED)
  struct stat status;
  // Checked by name first, so that a FIFO or device is turned away without being opened.
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
    return;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return;
  // A length of 0 means up to the end of the file. Pages not yet written to disk are not dropped.
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
#else
  (void)path;
#endif
}
