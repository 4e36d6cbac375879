// The window system on Windows: FindWindowA, SendMessageTimeoutA and MessageBoxA.
#include "notify/window_system.h"

#include <windows.h>

WindowHandle FindTopLevelWindow(const char* className, int) {
  WindowHandle window;
  HWND hwnd = FindWindowA(className, nullptr);
  if (hwnd) {
    window.found = true;
    window.id = reinterpret_cast<std::intptr_t>(hwnd);
  }
  return window;
}

bool SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wordParam,
                       int64_t longParam, int waitMilliseconds) {
  // Returns when the window has handled the message, when it is hung, or after
  // the time-out; the window's result is not read.
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(reinterpret_cast<HWND>(window.id), message,
                             static_cast<WPARAM>(wordParam), static_cast<LPARAM>(longParam),
                             SMTO_ABORTIFHUNG, static_cast<UINT>(waitMilliseconds), &result) != 0;
}

void ReleaseWindow(WindowHandle window) {
  (void)window;  // a window handle found by FindWindowA is not owned by the finder
}

void ShowMessageBox(const char* text, const char* caption, unsigned style) {
  MessageBoxA(nullptr, text, caption, style);
}
