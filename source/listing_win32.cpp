// The search on Windows: FindFirstFileA over "<current directory>\strings.*"
// (or "strings.*" alone, or "<folder>\strings.*"), in the order the file
// system yields the names.
#include "source/listing.h"

#include <windows.h>

namespace {

std::string CurrentDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string path(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, &path[0]);
  path.resize(length < size ? length : 0);
  return path;
}

// True when `path`, the narrow name that the A functions gave, names the
// current directory: a folder name with characters outside their code page
// comes back with '?' or look-alike letters in their place, and a failed
// query comes back empty.
bool NamesCurrentDirectory(const std::string& path) {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, &wide[0]);
  wide.resize(length < size ? length : 0);
  if (path.empty() || wide.empty())
    return false;
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int pathLength = static_cast<int>(path.size());
  int units = MultiByteToWideChar(codePage, 0, path.data(), pathLength, nullptr, 0);
  std::wstring back(units > 0 ? static_cast<size_t>(units) : 0, L'\0');
  if (units > 0)
    MultiByteToWideChar(codePage, 0, path.data(), pathLength, &back[0], units);
  return back == wide;
}

// Appends the names that the pattern `seek` matches; false when the first
// search step fails.
bool Search(const std::string& seek, std::vector<std::string>& FoundFiles) {
  WIN32_FIND_DATAA c_file;
  HANDLE search = FindFirstFileA(seek.c_str(), &c_file);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  do {
    FoundFiles.emplace_back(c_file.cFileName);
  } while (FindNextFileA(search, &c_file));
  FindClose(search);
  return true;
}

}  // namespace

bool ListSourceFiles(std::vector<std::string>& FoundFiles) {
  const std::string ptxtCurrentDir = CurrentDirectory();
  // A current directory without a faithful narrow name is searched by the
  // relative pattern, which names the same folder: its lossy name would name
  // another folder or none, and the search would wrongly find nothing.
  const std::string ptxtSeek = NamesCurrentDirectory(ptxtCurrentDir)
                                   ? ptxtCurrentDir + "\\strings.*"
                                   : std::string("strings.*");
  return Search(ptxtSeek, FoundFiles);
}

bool ListSourceFilesIn(const std::string& folder, std::vector<std::string>& FoundFiles) {
  const char last = folder.empty() ? '\\' : folder.back();
  const bool separated = last == '\\' || last == '/' || last == ':';
  return Search(folder + (separated ? "" : "\\") + "strings.*", FoundFiles);
}

uint64_t ListedFileSize(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  return uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
}
