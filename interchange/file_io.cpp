// ReadWholeFile, WriteFileAtomically and ScratchFile on the tables' temporary-file calls.
#include "interchange/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "source/source_file.h"
#include "table/table_file.h"

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FILE* stream = OpenSourceFile(path);
  if (!stream)
    return false;
  bytes.clear();
  // The size, when the stream tells it, spares the copies of a growing string.
  if (std::fseek(stream, 0, SEEK_END) == 0) {
    const long size = std::ftell(stream);
    if (size > 0)
      bytes.reserve(static_cast<size_t>(size));
    std::rewind(stream);
  }
  char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
    bytes.append(block, got);
  const bool ok = !std::ferror(stream);
  std::fclose(stream);
  return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  std::string tempName;
  FILE* stream = CreateTableTemp(tempName);
  if (!stream) {
    error = std::string("cannot create a temporary file in the current folder: ") +
            std::strerror(errno);
    return false;
  }
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  const bool closed = CloseTableTemp(stream);
  if (!written || !closed) {
    error = std::string("cannot write: ") + (errno ? std::strerror(errno) : "write failed");
    std::remove(tempName.c_str());
    return false;
  }
  if (!ReplaceTable(tempName, path)) {
    error = std::string("cannot replace it: ") + (errno ? std::strerror(errno) : "refused");
    std::remove(tempName.c_str());
    return false;
  }
  return true;
}

bool ScratchFile::Create() {
  FILE* stream = CreateTableTemp(name);
  if (!stream)
    return false;
  std::fclose(stream);
  return true;
}

ScratchFile::~ScratchFile() {
  if (!name.empty())
    std::remove(name.c_str());
}
