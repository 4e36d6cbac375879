// Table files on Windows: a file created new, flushed to disk, then moved over the target.
#include "table/table_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

FILE* CreateTableTemp(std::string& tempName) {
  // A short name of its own, whatever the length of the target's name.
  std::string stem = "~bs" + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = stem + std::to_string(attempt) + ".tmp";
    HANDLE handle = CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        continue;
      break;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
      CloseHandle(handle);
      DeleteFileA(tempName.c_str());
      break;
    }
    FILE* stream = _fdopen(fd, "wb");
    if (stream)
      return stream;
    _close(fd);
    DeleteFileA(tempName.c_str());
    break;
  }
  tempName.clear();
  return nullptr;
}

bool CloseTableTemp(FILE* stream) {
  bool ok = std::fflush(stream) == 0 &&
            FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  return std::fclose(stream) == 0 && ok;
}

bool ReplaceTable(const std::string& tempName, const std::string& target) {
  // Fails, leaving the target as it is, for a directory, a read-only file or
  // a file that another program holds open.
  return MoveFileExA(tempName.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
