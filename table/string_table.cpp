// WriteStringTable: offsets from the string lengths, then one forward pass of
// writes gathered in large blocks, into a table file that replaces the target
// only when it is whole.
#include "table/string_table.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "table/prefetch.h"
#include "table/table_file.h"

namespace {

const uint32_t kMagic = 0x4C4F4346;  // "FCOL" in the file
const unsigned char kDummy = 0xFF;
const size_t kBlockSize = 1 << 18;

void PutUint32(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

uint64_t KeyBlockSize(const EntryList& aEntries) {
  uint64_t size = 0;
  for (const Entry& entry : aEntries)
    size += entry.key.size() + 1;
  return size;
}

// The header and the offset table, ready to be written as one block.
std::vector<unsigned char> MakeHead(const EntryList& aEntries, uint64_t keyBlockSize) {
  size_t count = aEntries.size();
  std::vector<unsigned char> head(8 + 8 * count);
  PutUint32(&head[0], kMagic);
  PutUint32(&head[4], static_cast<uint32_t>(count));
  uint64_t keyOffset = head.size();
  uint64_t valueOffset = keyOffset + keyBlockSize + (keyBlockSize & 1);
  for (size_t i = 0; i < count; ++i) {
    PutUint32(&head[8 + 8 * i], static_cast<uint32_t>(keyOffset));
    PutUint32(&head[12 + 8 * i], static_cast<uint32_t>(valueOffset));
    keyOffset += aEntries[i].key.size() + 1;
    valueOffset += 2 * (aEntries[i].value.size() + 1);
  }
  return head;
}

// The table's bytes on their way to the stream (or, without one, to memory):
// each string is put into a block with one copy, and the block goes out
// whole, so the stream sees a few large writes instead of two per entry.
struct BlockWriter {
  FILE* out;
  std::string* memory;
  std::vector<unsigned char> block;
  size_t used;
};

void Emit(BlockWriter& writer, const void* bytes, size_t length) {
  if (writer.out)
    std::fwrite(bytes, 1, length, writer.out);
  else
    writer.memory->append(static_cast<const char*>(bytes), length);
}

void FlushBlock(BlockWriter& writer) {
  if (writer.used > 0)
    Emit(writer, writer.block.data(), writer.used);
  writer.used = 0;
}

void PutBytes(BlockWriter& writer, const void* bytes, size_t length) {
  if (length > writer.block.size() - writer.used) {
    FlushBlock(writer);
    if (length > writer.block.size()) {
      Emit(writer, bytes, length);
      return;
    }
  }
  std::memcpy(writer.block.data() + writer.used, bytes, length);
  writer.used += length;
}

// The whole table, in one forward pass. A small table gets a block of its own
// size rather than a full one.
void PutStringTable(BlockWriter& writer, const EntryList& aEntries) {
  uint64_t keyBlockSize = KeyBlockSize(aEntries);
  std::vector<unsigned char> head = MakeHead(aEntries, keyBlockSize);
  Emit(writer, head.data(), head.size());
  std::vector<unsigned char>().swap(head);
  uint64_t rest = StringTableSize(aEntries) - 8 - 8 * uint64_t(aEntries.size());
  writer.block.resize(size_t(rest < kBlockSize ? rest : kBlockSize));
  // Each string goes out with its terminator in one piece.
  for (size_t i = 0; i < aEntries.size(); ++i) {
    PrefetchStrings(aEntries, i + kPrefetchAhead);
    PutBytes(writer, aEntries[i].key.c_str(), aEntries[i].key.size() + 1);
  }
  if (keyBlockSize & 1)
    PutBytes(writer, &kDummy, 1);
  for (size_t i = 0; i < aEntries.size(); ++i) {
    PrefetchStrings(aEntries, i + kPrefetchAhead);
    PutBytes(writer, aEntries[i].value.c_str(), 2 * (aEntries[i].value.size() + 1));
  }
  FlushBlock(writer);
}

}  // namespace

uint64_t StringTableSize(const EntryList& aEntries) {
  uint64_t keys = KeyBlockSize(aEntries);
  uint64_t values = 0;
  for (const Entry& entry : aEntries)
    values += 2 * (entry.value.size() + 1);
  return 8 + 8 * uint64_t(aEntries.size()) + keys + (keys & 1) + values;
}

bool WriteStringTableTo(FILE* out, const EntryList& aEntries) {
  BlockWriter writer{out, nullptr, {}, 0};
  PutStringTable(writer, aEntries);
  return !std::ferror(out);
}

void StringTableBytes(const EntryList& aEntries, std::string& bytes) {
  bytes.clear();
  bytes.reserve(size_t(StringTableSize(aEntries)));
  BlockWriter writer{nullptr, &bytes, {}, 0};
  PutStringTable(writer, aEntries);
}

bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                      std::string& error) {
  const std::string ptxtNewFileName = "b" + sourceName;
  if (StringTableSize(aEntries) >= kStringTableSizeLimit) {
    error = "the table would reach 2 GiB, beyond the reach of its 32-bit offsets";
    return false;
  }
  TableFile file;
  if (!CreateTableFile(file, ptxtNewFileName, error))
    return false;
  errno = 0;
  if (!WriteStringTableTo(file.stream, aEntries)) {
    error = errno != 0 ? std::strerror(errno) : "a write to the temporary file failed";
    return false;
  }
  return CommitTableFile(file, ptxtNewFileName, error);
}

bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries) {
  std::string error;
  return WriteStringTable(sourceName, aEntries, error);
}
