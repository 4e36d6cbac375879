// The words for a Windows system error, as the POSIX build gives them for the
// same case, so that a program's messages read the same on every platform.
#pragma once

#include <string>

// "No such file or directory", "Permission denied", "No space left on
// device", ... for the codes that have a POSIX counterpart; the system's own
// text for the others. `code` is a GetLastError() value.
std::string SystemErrorText(unsigned long code);
