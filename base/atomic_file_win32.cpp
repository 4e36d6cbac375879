// Atomic files on Windows: a file created new and held without sharing,
// flushed to disk, then moved over the target with the move written through;
// the look for temporary files that no process holds any more.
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

bool ProcessIsRunning(unsigned long number) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(number));
  if (!process)
    return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it runs, as another user
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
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

void ListTemporaryNames(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "~bs*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool RemoveIfAbandoned(const std::string& path) {
  // The owner holds its temporary file open without sharing until it has
  // moved it, so the removal fails while the owner has it.
  return DeleteFileA(path.c_str()) != 0;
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

bool FollowLinks(const std::string& path, std::string& target, std::string& error) {
  target = path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  // A symbolic link: the system names the file it ends at.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A link to a file not made yet: MoveFileEx then replaces the link itself.
    return true;
  }
  char final[MAX_PATH + 8];
  const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (length == 0 || length >= sizeof final) {
    error = SystemErrorText(length == 0 ? code : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  target.assign(final, length);
  // "\\?\C:\..." is the long form of "C:\...".
  if (target.compare(0, 4, "\\\\?\\") == 0 && target.compare(4, 4, "UNC\\") != 0)
    target.erase(0, 4);
  return true;
}

bool LookAtFile(ReplacedFile& file, std::string& error) {
  HANDLE handle = CreateFileA(file.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
      return true;
    error = SystemErrorText(code);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!known) {
    error = SystemErrorText(code);
    return false;
  }
  file.exists = true;
  file.links = information.nNumberOfLinks;
  return true;
}

void TakeOverAttributes(FILE*, const ReplacedFile&) {
  // Access rights on Windows come from the folder, which the new file
  // inherits as the old one did; a read-only file is refused by the move.
}
