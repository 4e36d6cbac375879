// LoadSourceFile: one seek to learn the size, one read into one buffer.
#include "source/source_file.h"

#include "table/entry.h"  // the little-endian host check

namespace {

bool ReadText(FILE* stream, std::vector<char16_t>& text) {
  if (std::fseek(stream, 0, SEEK_END) != 0)
    return false;
  long size = std::ftell(stream);
  if (size < 0)
    return false;
  size_t length = size >= 2 ? static_cast<size_t>(size) - 2 : 0;
  text.assign(length / 2 + 1, 0);
  if (length == 0)
    return true;
  if (std::fseek(stream, 2, SEEK_SET) != 0)
    return false;
  if (std::fread(text.data(), 1, length, stream) != length)
    return false;
  // An odd last byte landed in the zero unit's place; it is not part of the text.
  text[length / 2] = 0;
  return true;
}

}  // namespace

bool LoadSourceFile(FILE* stream, std::vector<char16_t>& text) {
  bool ok = ReadText(stream, text);
  std::fclose(stream);
  if (!ok)
    text.clear();
  return ok;
}
