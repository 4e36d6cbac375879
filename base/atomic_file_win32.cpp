// Atomic files on Windows: a file created new, flushed to disk, then moved
// over the target with the move written through.
#include "base/atomic_file_platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/system_error.h"

const char kPathSeparators[] = "/\\";

unsigned long CurrentProcessNumber() {
  return GetCurrentProcessId();
}

NewFileResult CreateNewFile(const std::string& name, int& descriptor, std::string& error) {
  HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
      return NewFileResult::kNameTaken;
    error = SystemErrorText(code);
    return NewFileResult::kFailed;
  }
  descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor != -1)
    return NewFileResult::kCreated;
  error = std::strerror(errno);
  CloseHandle(handle);
  DeleteFileA(name.c_str());
  return NewFileResult::kFailed;
}

FILE* OpenStream(int descriptor) {
  return _fdopen(descriptor, "wb");
}

void CloseDescriptor(int descriptor) {
  _close(descriptor);
}

bool SyncFile(FILE* stream, std::string& error) {
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))))
    return true;
  error = SystemErrorText(GetLastError());
  return false;
}

bool RenameOver(const std::string& from, const std::string& target, std::string& error) {
  // Fails, leaving the target as it is, for a directory, a read-only file or
  // a file that another program holds open; a directory is named as POSIX does.
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (MoveFileExA(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = SystemErrorText(GetLastError());
  return false;
}

void SyncFolder(const std::string&) {
  // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
}
