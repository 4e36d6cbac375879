// The folder watch on Windows: ReadDirectoryChangesW on the current folder,
// file stamps from the file's handle, and Ctrl-C, Ctrl-Break and closing the
// console requesting a stop through an event. Windows does not tell who has
// a file open for writing without getting in their way, so it is not asked.
#include <windows.h>

#include "watch/folder_watch.h"
#include "watch/folder_watch_platform.h"

struct FolderNotifications {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE done = nullptr;  // set when a read of changes has completed
  OVERLAPPED overlapped = {};
  bool reading = false;
  alignas(DWORD) char buffer[64 * 1024];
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

std::string Narrow(const wchar_t* units, int count) {
  // The names are used as the A functions give them: in the ANSI code page.
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  int size = WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr, nullptr);
  std::string name(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, units, count, &name[0], size, nullptr, nullptr);
  return name;
}

bool StartRead(FolderNotifications* notifications) {
  ResetEvent(notifications->done);
  notifications->overlapped = {};
  notifications->overlapped.hEvent = notifications->done;
  notifications->reading =
      ReadDirectoryChangesW(notifications->folder, notifications->buffer,
                            sizeof notifications->buffer, FALSE, kNotifyFilter, nullptr,
                            &notifications->overlapped, nullptr) != 0;
  return notifications->reading;
}

void TakeNames(const FolderNotifications* notifications, DWORD bytes,
               std::vector<std::string>& names) {
  const char* at = notifications->buffer;
  for (;;) {
    const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
    names.push_back(Narrow(info->FileName, static_cast<int>(info->FileNameLength / sizeof(WCHAR))));
    if (info->NextEntryOffset == 0 || info->NextEntryOffset >= bytes)
      return;
    at += info->NextEntryOffset;
  }
}

}  // namespace

FolderNotifications* OpenNotifications(std::string& note) {
  FolderNotifications* notifications = new FolderNotifications;
  notifications->folder = CreateFileW(
      L".", FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  notifications->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (notifications->folder != INVALID_HANDLE_VALUE && notifications->done &&
      StartRead(notifications))
    return notifications;
  note = "the folder cannot be watched for changes (error " + std::to_string(GetLastError()) + ")";
  CloseNotifications(notifications);
  return nullptr;
}

bool NotificationsCoverTheFolder(const FolderNotifications*) {
  // A removed folder may go untold while a handle keeps it.
  return false;
}

void CloseNotifications(FolderNotifications* notifications) {
  if (notifications->folder != INVALID_HANDLE_VALUE) {
    if (notifications->reading) {
      DWORD bytes = 0;
      CancelIoEx(notifications->folder, &notifications->overlapped);
      GetOverlappedResult(notifications->folder, &notifications->overlapped, &bytes, TRUE);
    }
    CloseHandle(notifications->folder);
  }
  if (notifications->done)
    CloseHandle(notifications->done);
  delete notifications;
}

NotifyWait WaitForNotifications(FolderNotifications* notifications, long long milliseconds,
                                std::vector<std::string>& names, bool& everything,
                                std::string& error) {
  HANDLE handles[2] = {g_stopEvent, notifications ? notifications->done : nullptr};
  DWORD woken = WaitForMultipleObjects(notifications ? 2 : 1, handles, FALSE,
                                       milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
  if (woken == WAIT_FAILED) {
    error = "cannot wait for changes (error " + std::to_string(GetLastError()) + ")";
    return NotifyWait::kFailed;
  }
  if (woken == WAIT_OBJECT_0) {
    ResetEvent(g_stopEvent);  // each request is told once
    return NotifyWait::kStopped;
  }
  if (woken != WAIT_OBJECT_0 + 1)
    return NotifyWait::kQuiet;
  DWORD bytes = 0;
  notifications->reading = false;
  if (!GetOverlappedResult(notifications->folder, &notifications->overlapped, &bytes, FALSE))
    everything = true;  // the read failed: what changed is not known
  else if (bytes == 0)
    everything = true;  // more changes than the buffer holds
  else
    TakeNames(notifications, bytes, names);
  if (!StartRead(notifications)) {
    if (CurrentFolderState() != FolderState::kHere)
      return NotifyWait::kGone;
    error = "cannot watch the folder (error " + std::to_string(GetLastError()) + ")";
    return NotifyWait::kFailed;
  }
  return NotifyWait::kNotified;
}

namespace {

// The folder's full name, taken at the first look.
const std::wstring& StartFolderName() {
  static const std::wstring path = FullFolderName();
  return path;
}

}  // namespace

FolderState CurrentFolderState() {
  const std::wstring& path = StartFolderName();
  if (path.empty())
    return FolderState::kRemoved;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FolderState::kRemoved;
  return FolderState::kHere;
}

std::string StartFolderPath() {
  const std::wstring& path = StartFolderName();
  return Narrow(path.data(), static_cast<int>(path.size()));
}

FileWriters WritersOf(const std::string&) {
  return FileWriters::kUnknown;
}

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

void InstallStopRequest() {
  g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() {
  return g_stop != 0;
}
