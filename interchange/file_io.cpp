// CreateScratchFile on the atomic file's owner.
#include "interchange/file_io.h"

#include <cstdio>

bool CreateScratchFile(AtomicFile& file, std::string& error) {
  if (!CreateAtomicFile(file, "scratch", error))
    return false;
  std::fclose(file.stream);
  file.stream = nullptr;
  return true;
}
