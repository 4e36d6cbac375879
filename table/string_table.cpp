// The table writer: every offset follows from the lengths, so one pass in
// list order puts each entry's offset record, key and value into three small
// buffers, each of which goes to its own place in the file when it is full.
// The file is an atomic file that replaces the target only when it is whole.
#include "table/string_table.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/atomic_file.h"
#include "base/byte_order.h"
#include "table/echo.h"
#include "table/format.h"
#include "table/prefetch.h"

namespace {

const size_t kRegionBufferSize = 1 << 16;

// The sizes of the key block (with each key's zero byte) and of the value block.
struct Layout {
  uint64_t keys = 0;
  uint64_t values = 0;
};

Layout LayoutOf(const EntryList& aEntries) {
  Layout layout;
  for (const Entry& entry : aEntries.entries) {
    layout.keys += uint64_t(entry.keyLength) + 1;
    layout.values += 2 * (uint64_t(entry.valueLength) + 1);
  }
  return layout;
}

uint64_t TableSize(size_t count, const Layout& layout) {
  return KeysStartOf(count) + layout.keys + (layout.keys & 1) + layout.values;
}

// Where the table's bytes go: a stream, placed by position from `base` on,
// memory of the table's size, or nowhere (an echo without a table).
struct TableSink {
  FILE* out = nullptr;
  long base = 0;
  std::string* memory = nullptr;
  bool failed = false;
  int error = 0;  // errno of the first failure
};

void Place(TableSink& sink, uint64_t position, const void* bytes, size_t length) {
  if (sink.memory) {
    std::memcpy(&(*sink.memory)[size_t(position)], bytes, length);
    return;
  }
  if (!sink.out || sink.failed)
    return;
  if (std::fseek(sink.out, sink.base + long(position), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, length, sink.out) != length) {
    sink.failed = true;
    sink.error = errno;
  }
}

// One part of the table (offset records, keys or values) on its way out: a
// small buffer that goes to the part's next place in the file when full.
struct Region {
  unsigned char* buffer;
  size_t used;
  uint64_t position;  // in the table of the buffer's first byte
};

void Flush(TableSink& sink, Region& region) {
  if (region.used > 0)
    Place(sink, region.position, region.buffer, region.used);
  region.position += region.used;
  region.used = 0;
}

void Put(TableSink& sink, Region& region, const void* bytes, size_t length) {
  if (length > kRegionBufferSize - region.used) {
    Flush(sink, region);
    if (length > kRegionBufferSize) {
      Place(sink, region.position, bytes, length);
      region.position += length;
      return;
    }
  }
  std::memcpy(region.buffer + region.used, bytes, length);
  region.used += length;
}

// The whole table in one pass over the entries, each string with its
// terminator straight from the block; with `echo`, each entry's echo line too.
void PutStringTable(TableSink& sink, const EntryList& aEntries, const Layout& layout,
                    bool echo) {
  const size_t count = aEntries.size();
  std::unique_ptr<unsigned char[]> buffers(new unsigned char[3 * kRegionBufferSize]);
  Region offsets{buffers.get(), 0, 0};
  Region keys{buffers.get() + kRegionBufferSize, 0, KeysStartOf(count)};
  Region values{buffers.get() + 2 * kRegionBufferSize, 0,
                keys.position + layout.keys + (layout.keys & 1)};
  unsigned char head[kTableHeadSize];
  PutUint32(head, kTableMagic);
  PutUint32(head + 4, static_cast<uint32_t>(count));
  Put(sink, offsets, head, sizeof head);
  uint64_t keyOffset = keys.position;
  uint64_t valueOffset = values.position;
  const char* block = reinterpret_cast<const char*>(aEntries.block.data());
  for (size_t i = 0; i < count; ++i) {
    PrefetchEntry(aEntries, i + kPrefetchAhead);
    const Entry& entry = aEntries.entries[i];
    if (echo)
      EchoEntry(aEntries, entry);
    unsigned char record[kOffsetRecordSize];
    PutUint32(record, static_cast<uint32_t>(keyOffset));
    PutUint32(record + 4, static_cast<uint32_t>(valueOffset));
    Put(sink, offsets, record, sizeof record);
    const size_t keyBytes = size_t(entry.keyLength) + 1;
    const size_t valueBytes = 2 * (size_t(entry.valueLength) + 1);
    Put(sink, keys, block + entry.keyOffset, keyBytes);
    Put(sink, values, block + entry.valueOffset, valueBytes);
    keyOffset += keyBytes;
    valueOffset += valueBytes;
  }
  if (layout.keys & 1)
    Put(sink, keys, &kTableFiller, 1);
  Flush(sink, offsets);
  Flush(sink, keys);
  Flush(sink, values);
}

// The table of `aEntries` as "b" + `sourceName`, echoing the entries on the
// way when `echo` is set (also when no table can be written). False with the
// reason in `error` when the table is not written.
bool WriteTableFile(const std::string& sourceName, const EntryList& aEntries, bool echo,
                    std::string& error) {
  const std::string ptxtNewFileName = "b" + sourceName;
  AtomicFile file;
  const Layout layout = LayoutOf(aEntries);
  if (TableSize(aEntries.size(), layout) >= kStringTableSizeLimit)
    error = "the table would reach 2 GiB, beyond the reach of its 32-bit offsets";
  else
    CreateAtomicFile(file, ptxtNewFileName, error);
  if (!file.stream) {
    if (echo)
      EchoEntries(aEntries);
    return false;
  }
  TableSink sink;
  sink.out = file.stream;
  PutStringTable(sink, aEntries, layout, echo);
  if (sink.failed) {
    error = sink.error != 0 ? std::strerror(sink.error) : "a write to the temporary file failed";
    return false;
  }
  return CommitAtomicFile(file, ptxtNewFileName, error);
}

}  // namespace

uint64_t StringTableSize(const EntryList& aEntries) {
  return TableSize(aEntries.size(), LayoutOf(aEntries));
}

bool WriteStringTableTo(FILE* out, const EntryList& aEntries) {
  const Layout layout = LayoutOf(aEntries);
  const uint64_t size = TableSize(aEntries.size(), layout);
  if (size >= kStringTableSizeLimit)
    return false;
  TableSink sink;
  sink.out = out;
  sink.base = std::ftell(out);
  if (sink.base < 0)
    return false;
  PutStringTable(sink, aEntries, layout, false);
  // Leave the stream at the table's end, as a forward pass would.
  if (!sink.failed && std::fseek(out, sink.base + long(size), SEEK_SET) != 0)
    sink.failed = true;
  return !sink.failed && !std::ferror(out);
}

void StringTableBytes(const EntryList& aEntries, std::string& bytes) {
  const Layout layout = LayoutOf(aEntries);
  bytes.assign(size_t(TableSize(aEntries.size(), layout)), '\0');
  TableSink sink;
  sink.memory = &bytes;
  PutStringTable(sink, aEntries, layout, false);
}

bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                      std::string& error) {
  return WriteTableFile(sourceName, aEntries, false, error);
}

bool EchoAndWriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                             std::string& error) {
  return WriteTableFile(sourceName, aEntries, true, error);
}
