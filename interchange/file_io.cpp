// CreateScratchFile on the atomic file's owner.
#include "interchange/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Writes the bytes and closes the stream even after a failed write, whose error is then reported
// ahead of the close's.
bool CreateScratchFile(AtomicFile& file, const std::string& bytes, std::string& error) {
  if (!CreateAtomicFile(file, "scratch", error))
    return false;
  // Cleared so that a failure which sets no errno gives the general message, not a leftover
  // reason.
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.stream) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file.stream) == 0;
  const int closeError = errno;
  file.stream = nullptr;
  if (written && closed)
    return true;
  const int reason = !written ? writeError : closeError;
  error = reason != 0 ? std::strerror(reason) : "the write failed";
  return false;
}
