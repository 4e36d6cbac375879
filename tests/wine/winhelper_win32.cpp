// winhelper: a small Win32 program that the Wine suite runs beside the tool:
// it finds, reads and answers message boxes, sends messages to windows, and
// reads what a program shows on a console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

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
    "                                               sharing 'none' or 'read-write'\n"
    "       winhelper console PROGRAM [ARG...]     run PROGRAM on a console of its own, then\n"
    "                                               print what the console shows, and its exit status\n";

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

// The console's screen buffer for RunConsole.
const SHORT kConsoleColumns = 400;
const SHORT kConsoleRows = 200;

// One argument of a command line, quoted as the C runtime reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, length, &bytes[0], size, nullptr, nullptr);
  return bytes;
}

// Runs the program of the wide arguments `args` (the helper's own, from its
// third on) with a new console as its standard output and error, and prints
// the console's lines as UTF-8 (trailing blanks cut) and "exit N": what a
// user sees in a console window, character for character.
int RunConsole(wchar_t** args, int count) {
  std::wstring commandLine;
  for (int i = 0; i < count; ++i)
    commandLine += (i ? L" " : L"") + Quoted(args[i]);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);  // the suite's pipe, kept for the report
  FreeConsole();
  if (!AllocConsole()) {
    Print("no console (error " + std::to_string(GetLastError()) + ")");
    return 1;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr);
  // Wide enough that no message line wraps.
  SetConsoleScreenBufferSize(screen, {kConsoleColumns, kConsoleRows});
  HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = keyboard;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  PROCESS_INFORMATION process = {};
  std::string report;
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    report = "cannot start the program (error " + std::to_string(GetLastError()) + ")\n";
  } else {
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen, &info);
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
      std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, &line[0], info.dwSize.X, {0, row}, &read);
      line.resize(read);
      while (!line.empty() && line.back() == L' ')
        line.pop_back();
      // The row the cursor stands on is empty once the last line has ended.
      if (row < info.dwCursorPosition.Y || !line.empty())
        report += Utf8(line.data(), static_cast<int>(line.size())) + "\n";
    }
    report += "exit " + std::to_string(status) + "\n";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  DWORD written = 0;
  WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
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
  if (mode == "console" && argc >= 3) {
    // The program's arguments as they were given, beyond the code page.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    return wide && count >= 3 ? RunConsole(wide + 2, count - 2) : 1;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
