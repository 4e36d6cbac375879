// StandardErrorIsTerminal on Windows: a console, not a file or a pipe.
#include "cli/progress.h"

#include <windows.h>

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
