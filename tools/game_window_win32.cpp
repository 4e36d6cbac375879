// The stand-in game's window on Windows: a top-level window of its class,
// whose window procedure hands application messages to the game.
#include "tools/game_window.h"

#include <windows.h>

namespace {

HWND g_window = nullptr;
HANDLE g_stopEvent = nullptr;  // set by Ctrl+C, for the hung window that takes no messages

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam) {
  // WM_USER..0x7FFF belong to the window's class: the messages a sender means for the game.
  if (message >= WM_USER && message <= 0x7FFF)
    return static_cast<LRESULT>(HandleGameMessage(message, wordParam, longParam));
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wordParam, longParam);
  }
}

// Runs on a thread of its own: asks the window to close, as its close box would.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
    return FALSE;
  SetEvent(g_stopEvent);
  PostMessageA(g_window, WM_CLOSE, 0, 0);
  return TRUE;
}

std::string LastErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool OpenGameWindow(const char* className, std::string& error, std::string&) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = GameWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = className;
  if (!RegisterClassA(&windowClass)) {
    error = LastErrorText("cannot register the window class");
    return false;
  }
  g_window = CreateWindowExA(0, className, "Dravex (stand-in)", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!g_window) {
    error = LastErrorText("cannot create the window");
    return false;
  }
  g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  ShowWindow(g_window, SW_SHOWNOACTIVATE);
  return true;
}

void RunGameWindow(bool hung) {
  if (hung) {
    // The thread waits without taking a message, so senders find the window hung.
    WaitForSingleObject(g_stopEvent, INFINITE);
    return;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void CloseGameWindow() {
  if (g_window && IsWindow(g_window))
    DestroyWindow(g_window);
  g_window = nullptr;
}
