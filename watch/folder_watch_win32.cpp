// The folder watch on Windows: ReadDirectoryChangesW on the current folder,
// or a look at it every 500 ms; Ctrl-C, Ctrl-Break and closing the console
// request a stop through an event.
#include "watch/folder_watch.h"

#include <windows.h>

#include "watch/folder_poll.h"

struct FolderWatch {
  HANDLE folder = INVALID_HANDLE_VALUE;  // INVALID_HANDLE_VALUE: polling
  HANDLE done = nullptr;                 // set when a read of changes has completed
  OVERLAPPED overlapped = {};
  bool reading = false;
  alignas(DWORD) char buffer[64 * 1024];
  std::wstring path;  // the folder's full name, to tell whether it is still there
  FolderSnapshot snapshot;
  long long nextLook = 0;
};

namespace {

volatile LONG g_stop = 0;
HANDLE g_stopEvent = nullptr;  // set by the console handler, waited on with the changes

const DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                            FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                            FILE_NOTIFY_CHANGE_CREATION;

// Runs on a thread of its own. For the close of the console the process ends
// when the handler returns, so it holds on (within the system's five seconds)
// while the program ends the step in progress and exits.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
    return FALSE;
  InterlockedExchange(&g_stop, 1);
  SetEvent(g_stopEvent);
  if (event == CTRL_CLOSE_EVENT)
    Sleep(4500);
  return TRUE;
}

std::wstring FullFolderName() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, &path[0]);
  path.resize(length < size ? length : 0);
  return path;
}

bool FolderIsGone(const FolderWatch* watch) {
  DWORD attributes = GetFileAttributesW(watch->path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Narrow(const wchar_t* units, int count) {
  // The names are used as the A functions give them: in the ANSI code page.
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  int size = WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr, nullptr);
  std::string name(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, units, count, &name[0], size, nullptr, nullptr);
  return name;
}

bool StartRead(FolderWatch* watch) {
  ResetEvent(watch->done);
  watch->overlapped = {};
  watch->overlapped.hEvent = watch->done;
  watch->reading = ReadDirectoryChangesW(watch->folder, watch->buffer, sizeof watch->buffer, FALSE,
                                         kNotifyFilter, nullptr, &watch->overlapped, nullptr) != 0;
  return watch->reading;
}

void TakeNames(const FolderWatch* watch, DWORD bytes, std::vector<std::string>& names) {
  const char* at = watch->buffer;
  for (;;) {
    const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
    names.push_back(Narrow(info->FileName, static_cast<int>(info->FileNameLength / sizeof(WCHAR))));
    if (info->NextEntryOffset == 0 || info->NextEntryOffset >= bytes)
      return;
    at += info->NextEntryOffset;
  }
}

}  // namespace

FileStamp StampFile(const std::string& name) {
  FileStamp stamp;
  // Attributes only, sharing everything: an editor holding the file is not disturbed.
  HANDLE file = CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
    stamp.exists = true;
    stamp.size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    stamp.modified = static_cast<int64_t>(uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                          info.ftLastWriteTime.dwLowDateTime);
    stamp.id = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  } else {
    stamp.exists = GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return stamp;
}

long long SteadyMilliseconds() {
  return static_cast<long long>(GetTickCount64());
}

FolderWatch* OpenFolderWatch(bool poll, std::string& note, std::string& error) {
  FolderWatch* watch = new FolderWatch;
  watch->path = FullFolderName();
  if (watch->path.empty() || FolderIsGone(watch)) {
    error = "the current folder cannot be found";
    delete watch;
    return nullptr;
  }
  if (!poll) {
    watch->folder = CreateFileW(L".", FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                                nullptr);
    watch->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (watch->folder == INVALID_HANDLE_VALUE || !watch->done || !StartRead(watch)) {
      note = "the folder cannot be watched for changes (error " + std::to_string(GetLastError()) +
             ")";
      if (watch->folder != INVALID_HANDLE_VALUE)
        CloseHandle(watch->folder);
      watch->folder = INVALID_HANDLE_VALUE;
    }
  }
  if (watch->folder == INVALID_HANDLE_VALUE)
    watch->snapshot = SnapshotFolder();
  watch->nextLook = SteadyMilliseconds() + kPollMilliseconds;
  return watch;
}

void CloseFolderWatch(FolderWatch* watch) {
  if (!watch)
    return;
  if (watch->folder != INVALID_HANDLE_VALUE) {
    if (watch->reading) {
      DWORD bytes = 0;
      CancelIoEx(watch->folder, &watch->overlapped);
      GetOverlappedResult(watch->folder, &watch->overlapped, &bytes, TRUE);
    }
    CloseHandle(watch->folder);
  }
  if (watch->done)
    CloseHandle(watch->done);
  delete watch;
}

bool FolderWatchPolls(const FolderWatch* watch) {
  return watch->folder == INVALID_HANDLE_VALUE;
}

WatchStatus WaitForChanges(FolderWatch* watch, int timeoutMilliseconds,
                           std::vector<std::string>& names, bool& everything, std::string& error) {
  const long long deadline =
      timeoutMilliseconds < 0 ? -1 : SteadyMilliseconds() + timeoutMilliseconds;
  const bool polling = watch->folder == INVALID_HANDLE_VALUE;
  for (;;) {
    if (g_stop)
      return WatchStatus::kStopped;
    const long long now = SteadyMilliseconds();
    // As on POSIX, whether the folder is still there is looked at every
    // kPollMilliseconds whatever tells of the changes.
    if (now >= watch->nextLook) {
      watch->nextLook = now + kPollMilliseconds;
      if (FolderIsGone(watch))
        return WatchStatus::kFolderGone;
      if (polling && LookForChanges(watch->snapshot, names))
        return WatchStatus::kChanges;
    }
    if (deadline >= 0 && now >= deadline)
      return FolderIsGone(watch) ? WatchStatus::kFolderGone : WatchStatus::kTimeout;
    const long long wait = WaitLimit(now, deadline, watch->nextLook);
    HANDLE handles[2] = {g_stopEvent, watch->done};
    DWORD count = polling ? 1 : 2;
    DWORD woken = WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(wait));
    if (woken == WAIT_FAILED) {
      error = "cannot wait for changes (error " + std::to_string(GetLastError()) + ")";
      return WatchStatus::kFailed;
    }
    if (woken != WAIT_OBJECT_0 + 1)
      continue;
    DWORD bytes = 0;
    watch->reading = false;
    if (!GetOverlappedResult(watch->folder, &watch->overlapped, &bytes, FALSE)) {
      if (FolderIsGone(watch))
        return WatchStatus::kFolderGone;
      everything = true;  // the read failed: what changed is not known
    } else if (bytes == 0) {
      everything = true;  // more changes than the buffer holds
    } else {
      TakeNames(watch, bytes, names);
    }
    if (FolderIsGone(watch))
      return WatchStatus::kFolderGone;
    if (!StartRead(watch)) {
      if (FolderIsGone(watch))
        return WatchStatus::kFolderGone;
      error = "cannot watch the folder (error " + std::to_string(GetLastError()) + ")";
      return WatchStatus::kFailed;
    }
    if (!names.empty() || everything)
      return WatchStatus::kChanges;
  }
}

void InstallStopRequest() {
  g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() {
  return g_stop != 0;
}
