// The search on POSIX: readdir over "." or the folder named, names that begin with "strings."
// in any letter case, yielded in key order as an NTFS folder would list them.
#include "source/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/key_fold.h"

bool ListSourceFiles(std::vector<std::string>& FoundFiles) {
  return ListSourceFilesIn(".", FoundFiles);
}

bool ListSourceFilesIn(const std::string& folder, std::vector<std::string>& FoundFiles) {
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return false;
  std::vector<std::string> names;
  while (const dirent* c_file = readdir(dir)) {
    if (IsSourceFileName(c_file->d_name))
      names.emplace_back(c_file->d_name);
  }
  closedir(dir);
  // readdir's order depends on the file system; a fixed order keeps runs repeatable.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int order = CompareKeys(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  FoundFiles.insert(FoundFiles.end(), names.begin(), names.end());
  return !names.empty();
}

uint64_t ListedFileSize(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return 0;
  return uint64_t(info.st_size);
}
