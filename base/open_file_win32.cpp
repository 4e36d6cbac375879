// OpenRegularFile on Windows: read access, sharing reading and writing, disk files only.
#include "base/open_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/system_error.h"

namespace {

// Why CreateFileA failed, in the words the POSIX build gives for the same case.
FileStatus FailureOf(DWORD code) {
  const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  return FileFailure(SystemErrorText(code), missing);
}

// Tells a folder from every other name by its attributes alone, without opening it. A name whose
// attributes cannot be read counts as no folder, so the open that follows fails and gives the
// reason.
bool IsFolder(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test a
  // missing name would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

FILE* OpenRegularFile(const std::string& name, FileStatus& status) {
  // Asked before the open because CreateFileA, without FILE_FLAG_BACKUP_SEMANTICS, refuses a
  // folder with ERROR_ACCESS_DENIED, which would be reported as "Permission denied".
  if (IsFolder(name)) {
    status = FileFailure("Is a directory", false, NotAFile::kFolder);
    return nullptr;
  }
  HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    status = FailureOf(GetLastError());
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    status = FileFailure("not a regular file", false,
                         type == FILE_TYPE_PIPE ? NotAFile::kFifo : NotAFile::kDevice);
    return nullptr;
  }
  // On success the descriptor owns the handle, and later the stream owns the descriptor. Each
  // failure below therefore closes only the outermost owner: CloseHandle here, _close once the
  // descriptor exists.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    status = FileFailure("cannot open a descriptor for it");
    return nullptr;
  }
  FILE* stream = _fdopen(fd, "rb");
  if (!stream) {
    _close(fd);
    status = FileFailure("cannot open a stream on it");
    return nullptr;
  }
  status = FileStatus{true, false, {}};
  return stream;
}

FILE* StandardInputAsBytes() {
  _setmode(_fileno(stdin), _O_BINARY);
  return stdin;
}
