// WriteTo on POSIX: the bytes as they are.
#include "cli/command_line.h"

void WriteTo(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}
