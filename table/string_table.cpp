// WriteStringTable: offsets from the string lengths, then one forward pass of
// writes through a large stream buffer, into a temporary file that replaces
// the target only when it is whole.
#include "table/string_table.h"

#include <vector>

#include "table/table_file.h"

namespace {

const uint32_t kMagic = 0x4C4F4346;  // "FCOL" in the file
const unsigned char kDummy = 0xFF;
const size_t kStreamBufferSize = 1 << 18;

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

}  // namespace

uint64_t StringTableSize(const EntryList& aEntries) {
  uint64_t keys = KeyBlockSize(aEntries);
  uint64_t values = 0;
  for (const Entry& entry : aEntries)
    values += 2 * (entry.value.size() + 1);
  return 8 + 8 * uint64_t(aEntries.size()) + keys + (keys & 1) + values;
}

bool WriteStringTableTo(FILE* out, const EntryList& aEntries) {
  uint64_t keyBlockSize = KeyBlockSize(aEntries);
  std::vector<unsigned char> head = MakeHead(aEntries, keyBlockSize);
  std::fwrite(head.data(), 1, head.size(), out);
  // Each string goes out with its terminator in one write.
  for (const Entry& entry : aEntries)
    std::fwrite(entry.key.c_str(), 1, entry.key.size() + 1, out);
  if (keyBlockSize & 1)
    std::fwrite(&kDummy, 1, 1, out);
  for (const Entry& entry : aEntries)
    std::fwrite(entry.value.c_str(), 2, entry.value.size() + 1, out);
  return !std::ferror(out);
}

bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries) {
  const std::string ptxtNewFileName = "b" + sourceName;
  if (StringTableSize(aEntries) >= kStringTableSizeLimit)
    return false;
  std::string tempName;
  FILE* out = CreateTableTemp(tempName);
  if (!out)
    return false;
  std::setvbuf(out, nullptr, _IOFBF, kStreamBufferSize);
  bool written = WriteStringTableTo(out, aEntries);
  bool closed = CloseTableTemp(out);
  if (written && closed && ReplaceTable(tempName, ptxtNewFileName))
    return true;
  std::remove(tempName.c_str());
  return false;
}
