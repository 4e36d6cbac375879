// The search on Windows: FindFirstFileA over "<current directory>\strings.*",
// in the order the file system yields the names.
#include "driver/listing.h"

#include <windows.h>

namespace {

std::string CurrentDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string path(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, &path[0]);
  path.resize(length < size ? length : 0);
  return path;
}

}  // namespace

bool ListSourceFiles(std::vector<std::string>& FoundFiles) {
  const std::string ptxtSeek = CurrentDirectory() + "\\strings.*";
  WIN32_FIND_DATAA c_file;
  HANDLE search = FindFirstFileA(ptxtSeek.c_str(), &c_file);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  do {
    FoundFiles.emplace_back(c_file.cFileName);
  } while (FindNextFileA(search, &c_file));
  FindClose(search);
  return true;
}
