// The translators' programs on Windows read and write bytes as they are, as
// on every other platform: PO and XLIFF files, and standard output.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Before main: gettext's PO library opens its files without asking for
// binary mode, and a text-mode read would take CR LF for LF and stop at the
// first Ctrl-Z; files opened from here on are binary. Standard output
// carries PO and XLIFF files (`-o -`); standard error stays a text stream for
// the messages, as in the other Windows programs. (Standard input is made
// binary where it is read, in base/open_file_win32.cpp.)
int UseBinaryFiles() {
  _fmode = _O_BINARY;
  _setmode(_fileno(stdout), _O_BINARY);
  return 0;
}

const int kBinaryFiles = UseBinaryFiles();

}  // namespace
