// The window system as the language switch uses it: find a top-level window
// by its class, send it a message and wait for it to be handled, show a message box.
#pragma once

#include <cstdint>

// A found window: an HWND on Windows, a connected socket on POSIX.
struct WindowHandle {
  bool found = false;
  std::intptr_t id = 0;
};

// How long each step of the language switch waits at most for the game: the
// search for its window and the message.
const int kSwitchWaitMilliseconds = 10000;

// The current user's top-level window of class `className`, whatever its
// title; `found` is false when there is none, or when the search would take
// longer than `waitMilliseconds` (a window that takes no more connections).
WindowHandle FindTopLevelWindow(const char* className,
                                int waitMilliseconds = kSwitchWaitMilliseconds);

// Sends `message` with its two parameters to `window` and returns once the
// window has handled it (true), or when it has not within `waitMilliseconds`
// or is hung (false). The window's result is not read.
bool SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wordParam,
                       int64_t longParam, int waitMilliseconds = kSwitchWaitMilliseconds);

// Gives back what FindTopLevelWindow took for `window`.
void ReleaseWindow(WindowHandle window);

// A modal box with `text`, `caption` and one OK button (`style` 0), without an
// owner window; returns when the user has closed it.
void ShowMessageBox(const char* text, const char* caption, unsigned style);
