// charsetprobe: one conversion through the iconv for Windows, for the Wine
// suite to hold against this machine's own iconv.
//   charsetprobe FROM TO HEX ROOM
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "wine/charset_probe.h"

int main(int argc, char** argv) {
  _setmode(1, _O_BINARY);
  if (argc != 5) {
    std::fputs("usage: charsetprobe FROM TO HEX ROOM\n", stderr);
    return 2;
  }
  const std::string line =
      ProbeConversion(argv[1], argv[2], argv[3], static_cast<size_t>(std::atoi(argv[4])));
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}
