// LoadSourceFile: one seek to learn the size, one read into one block that
// is not zero-filled (and, when asked, a read of the first two bytes); a
// large file is read in pieces on several cores at once, each into its own
// stretch of the block, so that the first touch of its fresh pages is shared
// out too. A short read leaves nothing behind.
#include "source/source_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/byte_order.h"
#include "base/parallel.h"
#include "base/positional_io.h"

namespace {

// Pieces of a file smaller than this are not worth a thread of their own.
const size_t kReadPieceBytes = size_t(1) << 21;

// Reads the `length` bytes of the file from byte 2 on into `into`.
bool ReadBody(FILE* stream, char* into, size_t length) {
  const size_t pieces = std::min(ParallelWidth(), length / kReadPieceBytes);
  if (pieces < 2 || !HasPositionalAccess(stream)) {
    return std::fseek(stream, 2, SEEK_SET) == 0 &&
           std::fread(into, 1, length, stream) == length;
  }
  std::atomic<bool> whole{true};
  ParallelFor(pieces, [&](size_t k) {
    const size_t from = k * length / pieces;
    const size_t to = (k + 1) * length / pieces;
    if (!ReadAt(stream, 2 + from, into + from, to - from))
      whole = false;
  });
  return whole;
}

bool ReadText(FILE* stream, TextBlock& text, std::string* head) {
  if (std::fseek(stream, 0, SEEK_END) != 0)
    return false;
  long size = std::ftell(stream);
  if (size < 0)
    return false;
  if (head) {
    head->assign(size < 2 ? static_cast<size_t>(size) : 2, '\0');
    if (std::fseek(stream, 0, SEEK_SET) != 0 ||
        std::fread(&(*head)[0], 1, head->size(), stream) != head->size())
      return false;
  }
  size_t length = size >= 2 ? static_cast<size_t>(size) - 2 : 0;
  if (uint64_t(length) + 2 > kTextBlockByteLimit)
    return false;
  text.resize(length / 2 + 1);
  // A file cut while it is read comes up short: the block then holds units
  // that were never read, and the whole text is given up.
  if (length > 0 && !ReadBody(stream, reinterpret_cast<char*>(text.data()), length))
    return false;
  // An odd last byte landed in the zero unit's place; it is not part of the text.
  text[length / 2] = 0;
  return true;
}

bool LoadAndClose(FILE* stream, TextBlock& text, std::string* head) {
  bool ok = ReadText(stream, text, head);
  std::fclose(stream);
  if (!ok)
    TextBlock().swap(text);
  return ok;
}

}  // namespace

bool LoadSourceFile(FILE* stream, TextBlock& text) {
  return LoadAndClose(stream, text, nullptr);
}

bool LoadSourceFile(FILE* stream, TextBlock& text, std::string& head) {
  return LoadAndClose(stream, text, &head);
}

bool SourceTextOfBytes(std::string_view bytes, TextBlock& text) {
  const size_t length = bytes.size() >= 2 ? bytes.size() - 2 : 0;
  if (uint64_t(length) + 2 > kTextBlockByteLimit) {
    TextBlock().swap(text);
    return false;
  }
  text.resize(length / 2 + 1);
  if (length >= 2)
    std::memcpy(text.data(), bytes.data() + 2, length / 2 * 2);
  text[length / 2] = 0;
  return true;
}
