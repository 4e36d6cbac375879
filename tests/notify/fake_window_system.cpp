// The recording double of notify/window_system.h, linked in place of the real one.
#include "notify/fake_window_system.h"

#include "notify/window_system.h"
#include "test_util.h"

namespace {

// Takes the place of the window system in tests and writes down the calls made to it. The
// functions share these globals: ResetFakeWindows clears the lists and sets whether a window is
// found, and until the next reset calls pile up, even across tests. The accessors return
// references to the live lists, so later calls show through them.
std::vector<std::string> g_calls;
std::vector<std::string> g_filesAtFind;
bool g_windowPresent = false;
const std::intptr_t kFakeWindowId = 1;

std::string Quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

std::string Id(WindowHandle window) {
  return "#" + std::to_string(window.id);
}

}  // namespace

void ResetFakeWindows(bool windowPresent) {
  g_calls.clear();
  g_filesAtFind.clear();
  g_windowPresent = windowPresent;
}

const std::vector<std::string>& FakeWindowCalls() {
  return g_calls;
}

const std::vector<std::string>& FilesAtFind() {
  return g_filesAtFind;
}

WindowHandle FindTopLevelWindow(const char* className, int) {
  g_calls.push_back("FindTopLevelWindow(" + Quoted(className) + ")");
  // Taken at the moment of the search, so a test can tell which files had been written before it.
  g_filesAtFind = ListDir(".");
  WindowHandle window;
  if (g_windowPresent) {
    window.found = true;
    window.id = kFakeWindowId;
  }
  return window;
}

bool SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wordParam,
                       int64_t longParam, int) {
  g_calls.push_back("SendWindowMessage(" + Id(window) + ", " + std::to_string(message) + ", " +
                    std::to_string(wordParam) + ", " + std::to_string(longParam) + ")");
  // A send does not fail here, whatever the handle.
  return true;
}

void ReleaseWindow(WindowHandle window) {
  g_calls.push_back("ReleaseWindow(" + Id(window) + ")");
}

void ShowMessageBox(const char* text, const char* caption, unsigned style) {
  g_calls.push_back("ShowMessageBox(" + Quoted(text) + ", " + Quoted(caption) + ", " +
                    std::to_string(style) + ")");
}
