// WriteFileAtomically and CreateScratchFile on the tables' temporary-file owner.
#include "interchange/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  TableFile file;
  if (!CreateTableFile(file, path, error))
    return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
    error = std::strerror(errno);
    return false;
  }
  return CommitTableFile(file, path, error);
}

bool CreateScratchFile(TableFile& file, std::string& error) {
  if (!CreateTableFile(file, "scratch", error))
    return false;
  std::fclose(file.stream);
  file.stream = nullptr;
  return true;
}
