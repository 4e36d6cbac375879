// Standard output on Windows: the C runtime's descriptor 1 in binary mode, so
// the carriage returns are the ones the console writer adds and no others.
#include "console/console_platform.h"

#include <fcntl.h>
#include <io.h>

#include <climits>

void PrepareStandardOutput() {
  _setmode(1, _O_BINARY);
}

void WriteStandardOutput(const char* bytes, size_t length) {
  while (length > 0) {
    unsigned chunk = length > INT_MAX ? INT_MAX : static_cast<unsigned>(length);
    int written = _write(1, bytes, chunk);
    if (written <= 0)
      return;  // the run goes on whatever standard output does
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}
