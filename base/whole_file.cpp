// ReadWholeFile: the open of regular files, then reads of large blocks.
#include "base/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

FileStatus ReadWholeFile(const std::string& name, std::string& bytes, uint64_t limit) {
  bytes.clear();
  FileStatus status;
  FILE* stream = OpenRegularFile(name, status);
  if (!stream)
    return status;
  char block[1 << 16];
  size_t got;
  errno = 0;
  while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, stream)) > 0)
    bytes.append(block, got);
  const bool failed = std::ferror(stream) != 0;
  const int readError = errno;
  std::fclose(stream);
  if (failed)
    return FileFailure(readError != 0 ? std::strerror(readError) : "the read failed");
  if (bytes.size() >= limit)
    return FileFailure("larger than " + std::to_string(limit - 1) + " bytes");
  return status;
}
