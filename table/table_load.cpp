// LoadTableFile: the whole file in memory, then the reader.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "table/string_table.h"
#include "table/table_reader.h"

namespace {

// Reads the whole file `name`; false with the reason in `error`.
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& error) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.append(block, got);
    // Bounds memory for an oversized file: `bytes` passes the limit by less than one 64 KiB block
    // before the size check below refuses it.
    if (bytes.size() >= kStringTableSizeLimit)
      break;
  }
  // fread returns 0 both at the end and on an error, so the stream must be asked which.
  bool failed = std::ferror(file) != 0;
  // Saved now because fclose may overwrite errno.
  int readError = errno;
  std::fclose(file);
  if (failed) {
    error = std::strerror(readError);
    return false;
  }
  if (bytes.size() >= kStringTableSizeLimit) {
    error = "larger than a string table can be";
    return false;
  }
  return true;
}

}  // namespace

bool LoadTableFile(const std::string& name, EntryList& entries, std::string& error) {
  std::string bytes;
  // A failed read leaves `entries` untouched, a failed parse leaves it empty; on success it holds
  // its own copy, so `bytes` may go.
  return ReadWholeFile(name, bytes, error) &&
         ReadStringTable(bytes.data(), bytes.size(), entries, error);
}
