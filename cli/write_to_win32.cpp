// WriteTo on Windows: the bytes as they are to files and pipes; on a console,
// the text of a program that runs in the UTF-8 code page as its characters,
// whatever the console's own code page.
#include "cli/command_line.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace {

// Characters per console write; older consoles take no more than 64 KB at once.
const size_t kConsoleChunk = 8192;

// The console behind `stream`, or nullptr for a file, a pipe or no handle.
HANDLE ConsoleOf(FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  DWORD mode = 0;
  if (handle == -1 || !GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode))
    return nullptr;
  return reinterpret_cast<HANDLE>(handle);
}

void WriteConsoleText(HANDLE console, const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  if (length <= 0)
    return;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  for (size_t at = 0; at < wide.size();) {
    size_t count = wide.size() - at < kConsoleChunk ? wide.size() - at : kConsoleChunk;
    // A surrogate pair stays in one write.
    if (at + count < wide.size() && wide[at + count - 1] >= 0xD800 && wide[at + count - 1] <= 0xDBFF)
      --count;
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) ||
        written == 0)
      return;
    at += written;
  }
}

}  // namespace

void WriteTo(FILE* stream, const std::string& text) {
  HANDLE console = GetACP() == CP_UTF8 ? ConsoleOf(stream) : nullptr;
  if (!console) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);  // what the stream holds goes first
  WriteConsoleText(console, text);
}
