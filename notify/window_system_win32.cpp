// The window system on Windows: FindWindowA, SendMessageTimeoutA and MessageBoxA.
#include "notify/window_system.h"

#include <windows.h>

namespace {

// A game that stops handling its messages must not hold the tool for longer.
const UINT kSendTimeoutMilliseconds = 10000;

}  // namespace

WindowHandle FindTopLevelWindow(const char* className) {
  WindowHandle window;
  HWND hwnd = FindWindowA(className, nullptr);
  if (hwnd) {
    window.found = true;
    window.id = reinterpret_cast<std::intptr_t>(hwnd);
  }
  return window;
}

void SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wordParam,
                       int64_t longParam) {
  // Returns when the window has handled the message, when it is hung, or after
  // the time-out; neither the outcome nor the window's result is read.
  DWORD_PTR result = 0;
  SendMessageTimeoutA(reinterpret_cast<HWND>(window.id), message, static_cast<WPARAM>(wordParam),
                      static_cast<LPARAM>(longParam), SMTO_ABORTIFHUNG, kSendTimeoutMilliseconds,
                      &result);
}

void ReleaseWindow(WindowHandle window) {
  (void)window;  // a window handle found by FindWindowA is not owned by the finder
}

void ShowMessageBox(const char* text, const char* caption, unsigned style) {
  MessageBoxA(nullptr, text, caption, style);
}
