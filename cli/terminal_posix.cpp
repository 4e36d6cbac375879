// StandardErrorIsTerminal on POSIX: isatty(3).
#include "cli/progress.h"

#include <unistd.h>

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}
