// Shared helpers of the fuzz targets.
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "source/source_file.h"

void Check(bool condition, const char* what) {
  if (condition)
    return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

void QuietConsole() {
  static std::string sink;
  ConsoleCaptureTo(&sink);
  sink.clear();
}

TextBlock TextFromBytes(const uint8_t* data, size_t size) {
  // A stream over a copy of the bytes goes through the same seeks and read
  // as a file on disk.
  std::vector<char> bytes(data, data + size);
  bytes.push_back(0);  // fmemopen wants a buffer, also for no bytes
  FILE* stream = fmemopen(bytes.data(), size, "rb");
  Check(stream != nullptr, "fmemopen");
  TextBlock text;
  Check(LoadSourceFile(stream, text), "LoadSourceFile failed on a readable stream");
  const size_t units = size >= 2 ? (size - 2) / 2 : 0;
  Check(text.size() == units + 1 && text[units] == 0, "text is its whole units and a zero unit");
  Check(units == 0 || std::memcmp(text.data(), data + 2, 2 * units) == 0,
        "text holds the bytes after the first two");
  Check(text.capacity() == text.size(), "the block is exactly the text");
  return text;
}
