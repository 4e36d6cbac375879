// Positional reads and writes on Windows: ReadFile and WriteFile with the
// offset in an OVERLAPPED record, on the handle beneath the stream, and the
// file's room reserved through its allocation size.
#include "base/positional_io.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

namespace {

// The most one call moves; larger blocks take several.
const DWORD kCallLimit = 1u << 30;

HANDLE HandleOf(FILE* stream) {
  const int fd = _fileno(stream);
  return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

}  // namespace

bool HasPositionalAccess(FILE* stream) {
  return HandleOf(stream) != INVALID_HANDLE_VALUE;
}

bool ReadAt(FILE* stream, uint64_t offset, void* bytes, size_t length) {
  const HANDLE handle = HandleOf(stream);
  char* at = static_cast<char*>(bytes);
  while (length > 0) {
    const DWORD ask = length > kCallLimit ? kCallLimit : static_cast<DWORD>(length);
    OVERLAPPED place = At(offset);
    DWORD got = 0;
    if (!ReadFile(handle, at, ask, &got, &place) || got == 0)
      return false;
    at += got;
    offset += got;
    length -= got;
  }
  return true;
}

bool WriteAt(FILE* stream, uint64_t offset, const void* bytes, size_t length) {
  const HANDLE handle = HandleOf(stream);
  const char* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const DWORD ask = length > kCallLimit ? kCallLimit : static_cast<DWORD>(length);
    OVERLAPPED place = At(offset);
    DWORD written = 0;
    if (!WriteFile(handle, at, ask, &written, &place) || written == 0) {
      const DWORD code = GetLastError();
      errno = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
      return false;
    }
    at += written;
    offset += written;
    length -= written;
  }
  return true;
}

void StartWriteBack(FILE*, uint64_t, uint64_t) {
  // Windows has no call that starts writing a range without waiting for it;
  // the sync at the commit writes it all.
}

void DropCachedPages(const char*) {
  // Windows has no call that drops one file's cached pages.
}

Reservation ReserveRoom(FILE* stream, uint64_t length) {
  FILE_ALLOCATION_INFO allocation;
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (SetFileInformationByHandle(HandleOf(stream), FileAllocationInfo, &allocation,
                                 sizeof allocation))
    return Reservation::kReserved;
  const DWORD code = GetLastError();
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? Reservation::kNoRoom
                                                                   : Reservation::kNotOffered;
}
