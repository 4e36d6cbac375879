// ReadWholeFile: the open of source files, then reads of large blocks.
#include "source/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "source/source_file.h"
#include "table/string_table.h"
#include "table/table_reader.h"

// Reads a file in blocks of 64 KiB until its end, a read error or the size limit, and passes table
// files on to be checked as string tables.
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& error,
                   uint64_t limit) {
  bytes.clear();
  errno = 0;
  FILE* stream = OpenSourceFile(name);
  if (!stream) {
    error = errno != 0 ? std::strerror(errno) : "not a regular file";
    return false;
  }
  char block[1 << 16];
  size_t got;
  while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, stream)) > 0)
    bytes.append(block, got);
  const bool failed = std::ferror(stream) != 0;
  // Saved before fclose, which may change errno.
  const int readError = errno;
  std::fclose(stream);
  if (failed) {
    error = std::strerror(readError);
    return false;
  }
  // The last block may carry the size past the limit. A size equal to the limit is refused too, so
  // with a limit of 100 the message says 99.
  if (bytes.size() >= limit) {
    error = "larger than " + std::to_string(limit - 1) + " bytes";
    return false;
  }
  return true;
}

bool ReadStringTableFile(const std::string& name, EntryList& table, std::string& error) {
  std::string bytes;
  return ReadWholeFile(name, bytes, error, kStringTableSizeLimit) &&
         ReadStringTable(bytes.data(), bytes.size(), table, error);
}
