// The table writer: every offset follows from the lengths, so the entries
// can be written in chunks, each on its own thread: a chunk puts each of its
// entries' offset record, key and value into three small buffers, each of
// which goes to its own place in the file when it is full. The file is an
// atomic file that replaces the target only when it is whole.
#include "table/string_table.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/byte_order.h"
#include "base/parallel.h"
#include "base/positional_io.h"
#include "table/echo.h"
#include "table/format.h"
#include "table/prefetch.h"

namespace {

// The most room a chunk's part takes; a larger part goes out in pieces.
const size_t kRegionRoom = 1 << 20;

// The pass goes over the entries in chunks of this many, each of which
// writes its own stretch of the offset records, the keys and the values.
const size_t kChunkEntries = 1024;

// Fewer chunks than this go faster on one thread than they could be shared out.
const size_t kChunksWorthSharing = 8;

size_t ChunkCount(size_t count) {
  return count == 0 ? 1 : (count + kChunkEntries - 1) / kChunkEntries;
}

// The sizes of the key block (with each key's zero byte) and of the value
// block, and where each chunk's keys and values begin in them.
struct Layout {
  uint64_t keys = 0;
  uint64_t values = 0;
  std::vector<uint64_t> chunkKeys;    // for each chunk, and the end
  std::vector<uint64_t> chunkValues;
};

Layout LayoutOf(const EntryList& aEntries) {
  const size_t count = aEntries.size();
  const size_t chunks = ChunkCount(count);
  Layout layout;
  layout.chunkKeys.assign(chunks + 1, 0);
  layout.chunkValues.assign(chunks + 1, 0);
  ParallelFor(chunks > 8 ? chunks : 1, [&](size_t part) {
    const size_t first = chunks > 8 ? part : 0;
    const size_t last = chunks > 8 ? part + 1 : chunks;
    for (size_t c = first; c < last; ++c) {
      uint64_t keys = 0;
      uint64_t values = 0;
      for (size_t i = c * kChunkEntries; i < std::min(count, (c + 1) * kChunkEntries); ++i) {
        const Entry& entry = aEntries.entries[i];
        keys += uint64_t(entry.keyLength) + 1;
        values += 2 * (uint64_t(entry.valueLength) + 1);
      }
      layout.chunkKeys[c + 1] = keys;
      layout.chunkValues[c + 1] = values;
    }
  });
  for (size_t c = 0; c < chunks; ++c) {
    layout.chunkKeys[c + 1] += layout.chunkKeys[c];
    layout.chunkValues[c + 1] += layout.chunkValues[c];
  }
  layout.keys = layout.chunkKeys[chunks];
  layout.values = layout.chunkValues[chunks];
  return layout;
}

uint64_t TableSize(size_t count, const Layout& layout) {
  return KeysStartOf(count) + layout.keys + (layout.keys & 1) + layout.values;
}

// Tables from this size on are written by a thread of their own.
const uint64_t kWriterTableBytes = uint64_t(8) << 20;

class TableWriter;

// Where the table's bytes go: a file, placed by position from `base` on,
// memory of the table's size, or nowhere (an echo without a table). A file
// without positional access takes its bytes from one thread at a time.
struct TableSink {
  FILE* out = nullptr;
  bool positional = false;
  long base = 0;
  std::string* memory = nullptr;
  std::atomic<bool> failed{false};
  std::mutex lock;  // for the first failure's reason
  int error = 0;    // errno of the first failure
  TableWriter* writer = nullptr;  // for a large table: the thread that writes it
};

void Place(TableSink& sink, uint64_t position, const void* bytes, size_t length) {
  if (sink.memory) {
    std::memcpy(&(*sink.memory)[size_t(position)], bytes, length);
    return;
  }
  if (!sink.out || sink.failed.load(std::memory_order_relaxed))
    return;
  const uint64_t at = uint64_t(sink.base) + position;
  const bool written =
      sink.positional ? WriteAt(sink.out, at, bytes, length)
                      : std::fseek(sink.out, long(at), SEEK_SET) == 0 &&
                            std::fwrite(bytes, 1, length, sink.out) == length;
  if (written)
    return;
  const int reason = errno;
  std::lock_guard<std::mutex> hold(sink.lock);
  if (!sink.failed.exchange(true))
    sink.error = reason;
}

// A buffer for a part of a chunk's table bytes; not zero-filled when it grows.
using Room = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// The writes of a large table, on a thread of its own. The chunks hand their
// parts over whole, in order, and go on with the next chunk; the thread
// writes them (the system takes one write to a file at a time anyway), asks
// the system every few megabytes to start putting what it wrote on disk, so
// that the sync at the end finds little left to do, and gives the buffers
// back for later chunks. Destroying the writer writes what is left and ends
// the thread.
class TableWriter {
 public:
  explicit TableWriter(TableSink& sink) : sink_(sink), thread_([this] { Run(); }) {}
  ~TableWriter() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // Takes the first `length` bytes of `room` to be written at `position` of
  // the table, in part `part` (records, keys or values) of it. Waits while
  // many are still to be written.
  void Write(size_t part, uint64_t position, Room&& room, size_t length) {
    std::unique_lock<std::mutex> hold(lock_);
    roomFreed_.wait(hold, [this] { return queue_.size() < kQueued; });
    queue_.push_back(Block{part, position, length, std::move(room)});
    wake_.notify_one();
  }

  // A buffer given back by an earlier write, or an empty one.
  Room TakeRoom() {
    std::lock_guard<std::mutex> hold(lock_);
    if (spare_.empty())
      return Room();
    Room room = std::move(spare_.back());
    spare_.pop_back();
    return room;
  }

 private:
  struct Block {
    size_t part;
    uint64_t position;
    size_t length;
    Room room;
  };
  static const size_t kQueued = 64;
  static const uint64_t kWriteBackBytes = uint64_t(4) << 20;

  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty())
        return;
      Block block = std::move(queue_.front());
      queue_.pop_front();
      hold.unlock();
      Place(sink_, block.position, block.room.data(), block.length);
      NoteWritten(block.part, block.position, block.length);
      hold.lock();
      spare_.push_back(std::move(block.room));
      roomFreed_.notify_one();
    }
  }

  // Each part is written from its start on in order: what lies between
  // `pending_` and `written_` has not been handed to the write-back yet.
  void NoteWritten(size_t part, uint64_t position, size_t length) {
    if (pending_[part] > position)
      pending_[part] = position;
    written_[part] = position + length;
    uint64_t waiting = 0;
    for (size_t k = 0; k < 3; ++k)
      waiting += written_[k] - pending_[k];
    if (waiting < kWriteBackBytes || sink_.failed.load(std::memory_order_relaxed))
      return;
    for (size_t k = 0; k < 3; ++k) {
      if (written_[k] > pending_[k])
        StartWriteBack(sink_.out, uint64_t(sink_.base) + pending_[k], written_[k] - pending_[k]);
      pending_[k] = written_[k];
    }
  }

  TableSink& sink_;
  uint64_t written_[3] = {0, 0, 0};
  uint64_t pending_[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
  std::mutex lock_;
  std::condition_variable wake_;       // a block came, or the writer is done
  std::condition_variable roomFreed_;  // a block was written
  std::deque<Block> queue_;
  std::vector<Room> spare_;
  bool done_ = false;
  std::thread thread_;
};

// One part of a chunk's table bytes (its offset records, keys or values) on
// its way out: a buffer that holds the whole part where it is small enough,
// and else goes to its next place in the file whenever it is full.
struct Region {
  unsigned char* buffer;
  size_t capacity;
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
  if (length > region.capacity - region.used) {
    Flush(sink, region);
    if (length > region.capacity) {
      Place(sink, region.position, bytes, length);
      region.position += length;
      return;
    }
  }
  std::memcpy(region.buffer + region.used, bytes, length);
  region.used += length;
}

// A chunk's parts between its work and its finish. A part larger than
// kRegionRoom gets that much room and goes out in pieces as it is made.
struct ChunkSlot {
  Room room[3];
  Region regions[3];
};

Region RegionIn(Room& room, uint64_t bytes, uint64_t position) {
  const size_t size = size_t(std::min<uint64_t>(bytes, kRegionRoom));
  if (room.size() < size)
    room.resize(size);
  return Region{room.data(), size, 0, position};
}

// The table's bytes of chunk `c` into `slot`, each string with its
// terminator straight from the block: its offset records (the header before
// them in the first chunk), its keys (the filler byte after them in the last
// chunk) and its values.
void PutChunk(TableSink& sink, const EntryList& aEntries, const Layout& layout, size_t c,
              ChunkSlot& slot) {
  const size_t count = aEntries.size();
  const size_t first = c * kChunkEntries;
  const size_t last = std::min(count, first + kChunkEntries);
  const bool filler = last == count && (layout.keys & 1);
  const uint64_t keysStart = KeysStartOf(count);
  const uint64_t valuesStart = keysStart + layout.keys + (layout.keys & 1);
  const uint64_t offsetsAt = c == 0 ? 0 : OffsetRecordAt(first);
  Region& offsets = slot.regions[0] =
      RegionIn(slot.room[0], OffsetRecordAt(last) - offsetsAt, offsetsAt);
  Region& keys = slot.regions[1] =
      RegionIn(slot.room[1], layout.chunkKeys[c + 1] - layout.chunkKeys[c] + filler,
               keysStart + layout.chunkKeys[c]);
  Region& values = slot.regions[2] =
      RegionIn(slot.room[2], layout.chunkValues[c + 1] - layout.chunkValues[c],
               valuesStart + layout.chunkValues[c]);
  if (c == 0) {
    unsigned char head[kTableHeadSize];
    PutUint32(head, kTableMagic);
    PutUint32(head + 4, static_cast<uint32_t>(count));
    Put(sink, offsets, head, sizeof head);
  }
  uint64_t keyOffset = keys.position;
  uint64_t valueOffset = values.position;
  const char* block = reinterpret_cast<const char*>(aEntries.block.data());
  for (size_t i = first; i < last; ++i) {
    if (i + kPrefetchAhead < last)
      PrefetchEntry(aEntries, i + kPrefetchAhead);
    const Entry& entry = aEntries.entries[i];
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
  if (filler)
    Put(sink, keys, &kTableFiller, 1);
}

// Writes what is left of the chunk's parts, or hands them to the table's
// writer with their buffers, which it gives back for later chunks.
void FinishChunk(TableSink& sink, ChunkSlot& slot) {
  for (size_t k = 0; k < 3; ++k) {
    Region& region = slot.regions[k];
    if (!sink.writer || region.used == 0) {
      Flush(sink, region);
      continue;
    }
    sink.writer->Write(k, region.position, std::move(slot.room[k]), region.used);
    slot.room[k] = sink.writer->TakeRoom();
    region.position += region.used;
    region.used = 0;
  }
}

// The whole table; with `echo`, each entry's echo line too, in list order,
// on the console or into `held`.
// The chunks are made at once where the sink takes bytes from any thread,
// and each goes out whole when its turn comes, one chunk at a time: the
// system serialises writes to one file anyway, and threads that took turns
// at it would only wait for each other.
void PutStringTable(TableSink& sink, const EntryList& aEntries, const Layout& layout,
                    bool echo, HeldEcho* held) {
  // A small table goes faster on one thread than it could be shared out.
  const bool together =
      (sink.memory || sink.positional) && ChunkCount(aEntries.size()) >= kChunksWorthSharing;
  const size_t window = together ? ParallelWidth() + 2 : 1;
  std::vector<ChunkSlot> slots(window);
  auto work = [&](size_t c) { PutChunk(sink, aEntries, layout, c, slots[c % window]); };
  auto finish = [&](size_t c) { FinishChunk(sink, slots[c % window]); };
  if (echo) {
    EchoInChunks(aEntries, kChunkEntries, window, together, work, finish, held);
    return;
  }
  const size_t chunks = ChunkCount(aEntries.size());
  if (!together || window == 1) {
    for (size_t c = 0; c < chunks; ++c) {
      work(c);
      finish(c);
    }
    return;
  }
  ParallelForInOrder(chunks, window, work, finish);
}

// The table of `aEntries` as "b" + `sourceName`, echoing the entries on the
// way when `echo` is set (also when no table can be written), into `held`
// when it is given. With `release`, the list is released once the bytes are
// written. False with the reason in `error` when the table is not written.
bool WriteTableFile(const std::string& sourceName, const EntryList& aEntries, bool echo,
                    HeldEcho* held, EntryList* release, std::string& error) {
  const std::string ptxtNewFileName = "b" + sourceName;
  AtomicFile file;
  const Layout layout = LayoutOf(aEntries);
  if (TableSize(aEntries.size(), layout) >= kStringTableSizeLimit)
    error = "the table would reach 2 GiB, beyond the reach of its 32-bit offsets";
  else
    CreateAtomicFile(file, ptxtNewFileName, error);
  if (!file.stream) {
    if (echo)
      EchoEntries(aEntries, held);
    return false;
  }
  TableSink sink;
  sink.out = file.stream;
  sink.positional = HasPositionalAccess(file.stream);
  {
    std::unique_ptr<TableWriter> writer;
    if (sink.positional && TableSize(aEntries.size(), layout) >= kWriterTableBytes)
      writer.reset(sink.writer = new TableWriter(sink));
    PutStringTable(sink, aEntries, layout, echo, held);
  }
  if (release)
    *release = EntryList();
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
  sink.positional = HasPositionalAccess(out);
  sink.base = std::ftell(out);
  if (sink.base < 0)
    return false;
  PutStringTable(sink, aEntries, layout, false, nullptr);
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
  PutStringTable(sink, aEntries, layout, false, nullptr);
}

bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                      std::string& error) {
  return WriteTableFile(sourceName, aEntries, false, nullptr, nullptr, error);
}

bool EchoAndWriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                             std::string& error) {
  return WriteTableFile(sourceName, aEntries, true, nullptr, nullptr, error);
}

bool EchoAndWriteStringTable(const std::string& sourceName, EntryList&& aEntries,
                             std::string& error, HeldEcho* held) {
  return WriteTableFile(sourceName, aEntries, true, held, &aEntries, error);
}
