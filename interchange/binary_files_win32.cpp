// The translators' programs on Windows read and write bytes as they are, as
// on every other platform: PO and XLIFF files, standard input and output.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Before main: gettext's PO library opens its files without asking for
// binary mode, and a text-mode read would take CR LF for LF and stop at the
// first Ctrl-Z; files opened from here on are binary. Standard input and
// output carry PO and XLIFF files (`-`); standard error stays a text stream
// for the messages, as in the other Windows programs.
int UseBinaryFiles() {
  _fmode = _O_BINARY;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  return 0;
}

const int kBinaryFiles = UseBinaryFiles();

}  // namespace
