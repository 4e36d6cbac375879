// SystemErrorText: the POSIX words for the common Win32 error codes, else
// the system's text (FormatMessageA) without its line end.
#include "base/system_error.h"

#include <windows.h>

namespace {

struct Words {
  DWORD code;
  const char* text;  // as strerror gives it on Linux
};

// Searched from the top for an equal code, so the order of the rows is free as long as each code
// appears once. Several codes may share one text.
const Words kPosixWords[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_SHARING_VIOLATION, "Permission denied"},
    {ERROR_LOCK_VIOLATION, "Permission denied"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
};

std::string SystemText(DWORD code) {
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // `text`, hence the cast of a pointer to a pointer; the buffer must go back through LocalFree.
  // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed for
  // them.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // A code without a system text gives length 0, and the number is shown instead: 99999 becomes
  // "Windows error 99999".
  std::string shown = length > 0 ? std::string(text, length) : "Windows error " + std::to_string(code);
  if (text)
    LocalFree(text);
  // System messages end in a line break, which would split the caller's message: "The handle is
  // invalid.\r\n" loses its last two characters and keeps the full stop.
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' '))
    shown.pop_back();
  return shown;
}

}  // namespace

std::string SystemErrorText(unsigned long code) {
  for (const Words& words : kPosixWords)
    if (words.code == code)
      return words.text;
  return SystemText(code);
}
