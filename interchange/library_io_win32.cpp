// The pipes of library_io.h on Windows: a named pipe of this process
// ("\\.\pipe\..."), which the library opens as a file, and a thread of
// _beginthreadex at the server's end.
#include "interchange/library_io.h"

#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// What the thread at the server's end works on; it closes the pipe when done.
struct PipeEnd {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  const std::string* feed = nullptr;  // the bytes to write, or null to read
  std::string* drained = nullptr;
  DWORD error = 0;
};

// Waits for the library to open the pipe. A client that came first, even
// one that has already written and gone, is no failure: what it wrote is
// read all the same.
void AwaitClient(HANDLE pipe) {
  ConnectNamedPipe(pipe, nullptr);
}

unsigned __stdcall Feed(void* context) {
  PipeEnd& end = *static_cast<PipeEnd*>(context);
  AwaitClient(end.pipe);
  const char* at = end.feed->data();
  size_t left = end.feed->size();
  // A reader that is gone makes the write fail; nothing more is written then.
  while (left > 0) {
    const DWORD chunk = left > (1u << 16) ? (1u << 16) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(end.pipe, at, chunk, &written, nullptr) || written == 0)
      break;
    at += written;
    left -= written;
  }
  // Once the library has read it all, the closed end is its end of file.
  FlushFileBuffers(end.pipe);
  CloseHandle(end.pipe);
  return 0;
}

unsigned __stdcall Drain(void* context) {
  PipeEnd& end = *static_cast<PipeEnd*>(context);
  AwaitClient(end.pipe);
  std::vector<char> block(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(end.pipe, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      const DWORD code = GetLastError();
      if (code != ERROR_BROKEN_PIPE && code != ERROR_PIPE_NOT_CONNECTED)
        end.error = code;  // else: the library closed its end
      break;
    }
    if (got == 0)
      break;
    end.drained->append(block.data(), got);
  }
  CloseHandle(end.pipe);
  return 0;
}

// A pipe of a name no other has, in the direction the server's end needs.
HANDLE CreatePipe(DWORD direction, std::string& name, std::string& error) {
  static unsigned long count = 0;  // the library runs on one thread
  name = "\\\\.\\pipe\\buildstrings-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(count++);
  HANDLE pipe = CreateNamedPipeA(name.c_str(), direction | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                 1 << 16, 1 << 16, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE)
    error = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
  return pipe;
}

// Runs `call` on the pipe with `body` at the server's end.
bool Run(DWORD direction, unsigned(__stdcall* body)(void*), PipeEnd& end,
         const std::function<void(const char*)>& call, std::string& error) {
  std::string name;
  end.pipe = CreatePipe(direction, name, error);
  if (end.pipe == INVALID_HANDLE_VALUE)
    return false;
  const uintptr_t thread = _beginthreadex(nullptr, 0, body, &end, 0, nullptr);
  if (thread == 0) {
    error = std::strerror(errno);
    CloseHandle(end.pipe);
    return false;
  }
  call(name.c_str());
  // A library that never opened the pipe leaves the thread waiting for a
  // client: this one comes and goes at once, which ends its wait.
  HANDLE client = CreateFileA(name.c_str(), direction == PIPE_ACCESS_INBOUND ? GENERIC_WRITE : GENERIC_READ,
                              0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (client != INVALID_HANDLE_VALUE)
    CloseHandle(client);
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

}  // namespace

bool CallReadingBytes(const std::string& bytes, const std::function<void(const char*)>& call,
                      std::string& error) {
  PipeEnd end;
  end.feed = &bytes;
  return Run(PIPE_ACCESS_OUTBOUND, Feed, end, call, error);
}

bool CallWritingBytes(const std::function<void(const char*)>& call, std::string& bytes,
                      std::string& error) {
  bytes.clear();
  PipeEnd end;
  end.drained = &bytes;
  if (!Run(PIPE_ACCESS_INBOUND, Drain, end, call, error))
    return false;
  if (end.error != 0) {
    error = "cannot read the pipe (error " + std::to_string(end.error) + ")";
    return false;
  }
  return true;
}
