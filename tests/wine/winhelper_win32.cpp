// winhelper: a small Win32 program that the Wine suite runs beside the tool:
// it finds, reads and answers message boxes and sends messages to windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: winhelper box CAPTION TEXT SECONDS    wait for the box, describe it\n"
    "       winhelper press CAPTION TEXT SECONDS  the same, then press its OK button\n"
    "       winhelper send CLASS MESSAGE WPARAM LPARAM\n"
    "       winhelper close CLASS\n"
    "       winhelper gone CLASS SECONDS           wait until no window has the class\n"
    "       winhelper hold FILE SHARING SECONDS    keep FILE open for reading and writing,\n"
    "                                               sharing 'none' or 'read-write'\n";

// The static control that holds a message box's text.
const int kBoxTextId = 0xFFFF;

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string ControlText(HWND control) {
  char text[1024];
  int length = GetWindowTextA(control, text, sizeof text);
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The buttons a message box can have, with the names printed for them.
struct Button {
  int id;
  const char* name;
};
const Button kButtons[] = {{IDOK, "OK"},         {IDCANCEL, "Cancel"}, {IDABORT, "Abort"},
                           {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"}, {IDYES, "Yes"},
                           {IDNO, "No"},         {IDHELP, "Help"},     {IDTRYAGAIN, "Try Again"},
                           {IDCONTINUE, "Continue"}};

// "buttons: OK" for a box whose only visible button is OK.
std::string VisibleButtons(HWND box) {
  std::string names;
  for (const Button& button : kButtons) {
    HWND control = GetDlgItem(box, button.id);
    if (control && IsWindowVisible(control))
      names += std::string(names.empty() ? "" : ", ") + button.name;
  }
  return "buttons: " + (names.empty() ? std::string("none") : names);
}

// Waits for a shown top-level dialog of `caption` whose text is `text`; the
// text is re-read until it matches, since a box may be found before it is filled.
HWND WaitForBox(const char* caption, const std::string& text, int seconds, std::string& seen) {
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(seconds);
  for (;;) {
    HWND box = FindWindowA("#32770", caption);
    if (box && IsWindowVisible(box)) {
      HWND control = GetDlgItem(box, kBoxTextId);
      seen = control ? ControlText(control) : "(no text control)";
      if (seen == text)
        return box;
    }
    if (GetTickCount64() >= deadline)
      return nullptr;
    Sleep(20);
  }
}

int RunBox(const char* caption, const std::string& text, int seconds, bool press) {
  std::string seen = "(no box)";
  HWND box = WaitForBox(caption, text, seconds, seen);
  if (!box) {
    Print("no box '" + std::string(caption) + "' with that text; last seen: " + seen);
    return 1;
  }
  Print("box '" + std::string(caption) + "': " + seen);
  Print(VisibleButtons(box));
  if (!press)
    return 0;
  HWND ok = GetDlgItem(box, IDOK);
  if (!ok) {
    Print("no OK button");
    return 1;
  }
  // A click as the user would make it; the box then ends its modal loop.
  PostMessageA(ok, BM_CLICK, 0, 0);
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(seconds);
  while (IsWindow(box)) {
    if (GetTickCount64() >= deadline) {
      Print("the box is still open after OK");
      return 1;
    }
    Sleep(20);
  }
  Print("pressed OK");
  return 0;
}

int RunSend(const char* className, const char* message, const char* wordParam,
            const char* longParam) {
  HWND window = FindWindowA(className, nullptr);
  if (!window) {
    Print("no window of class '" + std::string(className) + "'");
    return 1;
  }
  DWORD_PTR result = 0;
  LRESULT sent = SendMessageTimeoutA(window, static_cast<UINT>(std::strtoul(message, nullptr, 0)),
                                     static_cast<WPARAM>(std::strtoull(wordParam, nullptr, 0)),
                                     static_cast<LPARAM>(std::strtoll(longParam, nullptr, 0)),
                                     SMTO_NORMAL, 10000, &result);
  if (!sent) {
    Print("the send failed or timed out");
    return 1;
  }
  Print("result " + std::to_string(static_cast<long long>(result)));
  return 0;
}

int RunClose(const char* className) {
  HWND window = FindWindowA(className, nullptr);
  if (!window) {
    Print("no window of class '" + std::string(className) + "'");
    return 1;
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}

int RunGone(const char* className, int seconds) {
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(seconds);
  while (FindWindowA(className, nullptr)) {
    if (GetTickCount64() >= deadline) {
      Print("a window of class '" + std::string(className) + "' is still there");
      return 1;
    }
    Sleep(20);
  }
  return 0;
}

// Opens `name` as another program would and keeps it open for `seconds`, or
// until the test ends it; "holding" once the file is open.
int RunHold(const char* name, const std::string& sharing, int seconds) {
  DWORD share = sharing == "read-write" ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Print("cannot open " + std::string(name) + " (error " + std::to_string(GetLastError()) + ")");
    return 1;
  }
  Print("holding");
  Sleep(1000 * static_cast<DWORD>(seconds));
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(1, _O_BINARY);  // lines end in a bare line feed, as on the build machine
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "box" || mode == "press") && argc == 5)
    return RunBox(argv[2], argv[3], std::atoi(argv[4]), mode == "press");
  if (mode == "send" && argc == 6)
    return RunSend(argv[2], argv[3], argv[4], argv[5]);
  if (mode == "close" && argc == 3)
    return RunClose(argv[2]);
  if (mode == "gone" && argc == 4)
    return RunGone(argv[2], std::atoi(argv[3]));
  if (mode == "hold" && argc == 5)
    return RunHold(argv[2], argv[3], std::atoi(argv[4]));
  std::fputs(kUsage, stderr);
  return 2;
}
