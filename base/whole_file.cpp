// ReadWholeFile and ReadWholeInput: the open of regular files (or standard
// input), then reads of large blocks.
#include "base/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads `stream` to its end (or to `limit` bytes) into `bytes`.
FileStatus ReadStream(FILE* stream, std::string& bytes, uint64_t limit) {
  char block[1 << 16];
  size_t got;
  errno = 0;
  while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, stream)) > 0)
    bytes.append(block, got);
  const bool failed = std::ferror(stream) != 0;
  const int readError = errno;
  if (failed)
    return FileFailure(readError != 0 ? std::strerror(readError) : "the read failed");
  if (bytes.size() >= limit)
    return FileFailure("larger than " + std::to_string(limit - 1) + " bytes");
  return FileStatus{true, false, {}};
}

}  // namespace

FileStatus ReadWholeFile(const std::string& name, std::string& bytes, uint64_t limit) {
  bytes.clear();
  FileStatus status;
  FILE* stream = OpenRegularFile(name, status);
  if (!stream)
    return status;
  status = ReadStream(stream, bytes, limit);
  std::fclose(stream);
  return status;
}

FileStatus ReadWholeInput(const std::string& operand, std::string& bytes, uint64_t limit) {
  if (operand != kStandardInputOperand)
    return ReadWholeFile(operand, bytes, limit);
  bytes.clear();
  return ReadStream(StandardInputAsBytes(), bytes, limit);
}

std::string ShownInputName(const std::string& operand) {
  return operand == kStandardInputOperand ? kStandardInputName : operand;
}
