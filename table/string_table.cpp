// The table writer: every offset follows from the lengths, so the entries
// can be written in chunks, made on any thread: a chunk puts each of its
// entries' offset record, key and value into three buffers, which go to
// their places in the file when the chunk's turn comes, one chunk after
// another. A large table's write-back is started as it goes, on a thread of
// its own. The file is an atomic file that replaces the target only when it
// is whole.
#include "table/string_table.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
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
// Each chunk costs its finish three writes and a hand-over between threads
// besides its bytes: fewer, larger chunks make the finishing thread, the
// pass's bound, quicker.
const size_t kChunkEntries = 2048;

// At most this many chunks are between their work and their finish: they
// keep the finishing thread busy, and more would only take memory (each
// holds its bytes of the table and of the echo).
const size_t kChunksInFlight = 6;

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
  ParallelForIf(chunks >= kChunksWorthSharing, chunks, [&](size_t c) {
    uint64_t keys = 0;
    uint64_t values = 0;
    for (size_t i = c * kChunkEntries; i < std::min(count, (c + 1) * kChunkEntries); ++i) {
      const Entry& entry = aEntries.entries[i];
      keys += uint64_t(entry.keyLength) + 1;
      values += 2 * (uint64_t(entry.valueLength) + 1);
    }
    layout.chunkKeys[c + 1] = keys;
    layout.chunkValues[c + 1] = values;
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

// The system's write-back of a large table, started on a thread of its own
// as the pass goes on: the call that starts it waits while the disk is busy,
// and that wait is not the pass's. The thread ends, and every range has been
// handed on, when the owner is destroyed.
class WriteBack {
 public:
  explicit WriteBack(FILE* out) : out_(out), thread_([this] { Run(); }) {}
  ~WriteBack() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // The `length` bytes at `offset` of the file are written.
  void Written(uint64_t offset, uint64_t length) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ranges_.emplace_back(offset, length);
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return done_ || !ranges_.empty(); });
      std::vector<std::pair<uint64_t, uint64_t>> ranges;
      ranges.swap(ranges_);
      hold.unlock();
      for (const auto& range : ranges)
        StartWriteBack(out_, range.first, range.second);
      hold.lock();
      if (done_ && ranges_.empty())
        return;
    }
  }

  FILE* out_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::pair<uint64_t, uint64_t>> ranges_;
  bool done_ = false;
  std::thread thread_;
};

// Tables from this size on have their write-back started as they are written.
const uint64_t kWriteBackTableBytes = uint64_t(8) << 20;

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
  // For each part of the table (records, keys, values), in the finishing
  // thread's hands: written up to, and handed to the write-back from.
  WriteBack* writeBack = nullptr;
  uint64_t written[3] = {0, 0, 0};
  uint64_t pending[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
  uint64_t end = 0;  // the end of the values: the table's size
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
// A buffer for a part of a chunk's bytes; not zero-filled when it grows.
using Room = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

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

// Writes what is left of the chunk's parts. Every few megabytes the system
// is asked to start putting what was written since on disk, so that the
// sync at the end finds little left to do. The chunks finish in order, so
// each part of the table has been written from its start up to a point.
void FinishChunk(TableSink& sink, ChunkSlot& slot) {
  const uint64_t kWriteBackBytes = uint64_t(4) << 20;
  for (size_t k = 0; k < 3; ++k) {
    Region& region = slot.regions[k];
    if (sink.pending[k] > region.position)  // the first chunk: the part starts here
      sink.pending[k] = region.position;
    Flush(sink, region);
    sink.written[k] = region.position;
  }
  if (!sink.writeBack || sink.failed.load(std::memory_order_relaxed))
    return;
  uint64_t waiting = 0;
  for (size_t k = 0; k < 3; ++k)
    waiting += sink.written[k] - sink.pending[k];
  if (waiting < kWriteBackBytes && sink.written[2] < sink.end)
    return;
  for (size_t k = 0; k < 3; ++k) {
    if (sink.written[k] > sink.pending[k])
      sink.writeBack->Written(uint64_t(sink.base) + sink.pending[k],
                              sink.written[k] - sink.pending[k]);
    sink.pending[k] = sink.written[k];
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
  const size_t window = together ? std::min<size_t>(ParallelWidth() + 2, kChunksInFlight) : 1;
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

// Writes the table into `file`, which has its room, and puts it in place.
bool WriteReservedFile(AtomicFile& file, const std::string& target, const EntryList& aEntries,
                       const Layout& layout, bool echo, HeldEcho* held, EntryList* release,
                       std::string& error) {
  TableSink sink;
  sink.out = file.stream;
  sink.positional = HasPositionalAccess(file.stream);
  sink.end = TableSize(aEntries.size(), layout);
  {
    std::unique_ptr<WriteBack> writeBack;
    if (sink.positional && sink.end >= kWriteBackTableBytes)
      writeBack.reset(sink.writeBack = new WriteBack(file.stream));
    PutStringTable(sink, aEntries, layout, echo, held);
  }
  if (release)
    *release = EntryList();
  if (sink.failed) {
    error = sink.error != 0 ? std::strerror(sink.error) : "a write to the temporary file failed";
    return false;
  }
  return CommitAtomicFile(file, target, error);
}

// Gives the table file its room on disk. When the disk has too little,
// `roomWait` (if given) may wait for a better moment, after which the room
// is asked for once more. False with the reason when there is no room.
bool ReserveTableRoom(AtomicFile& file, uint64_t size, const std::function<bool()>& roomWait,
                      std::string& error) {
  Reservation room = ReserveRoom(file.stream, size);
  if (room == Reservation::kNoRoom && roomWait && roomWait())
    room = ReserveRoom(file.stream, size);
  if (room != Reservation::kNoRoom)
    return true;
  error = std::strerror(ENOSPC);
  return false;
}

// The table of `aEntries` as TableFileName(`sourceName`), echoing the entries on the
// way when `echo` is set (also when no table can be written), into `held`
// when it is given. The table gets all its room on disk before a byte of it
// is written. With `release`, the list is released once the bytes are
// written. False with the reason in `error` when the table is not written.
bool WriteTableFile(const std::string& sourceName, const EntryList& aEntries, bool echo,
                    HeldEcho* held, EntryList* release, const std::function<bool()>& roomWait,
                    std::string& error) {
  const std::string ptxtNewFileName = TableFileName(sourceName);
  const Layout layout = LayoutOf(aEntries);
  const uint64_t size = TableSize(aEntries.size(), layout);
  {
    AtomicFile file;
    if (size >= kStringTableSizeLimit)
      error = "the table would reach 2 GiB, beyond the reach of its 32-bit offsets";
    else if (CreateAtomicFile(file, ptxtNewFileName, error) &&
             ReserveTableRoom(file, size, roomWait, error))
      return WriteReservedFile(file, ptxtNewFileName, aEntries, layout, echo, held, release, error);
  }  // a temporary file without its room is gone before the echo
  if (echo)
    EchoEntries(aEntries, held);
  return false;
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
                      std::string& error, const std::function<bool()>& roomWait) {
  return WriteTableFile(sourceName, aEntries, false, nullptr, nullptr, roomWait, error);
}

bool EchoAndWriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                             std::string& error) {
  return WriteTableFile(sourceName, aEntries, true, nullptr, nullptr, nullptr, error);
}

bool EchoAndWriteStringTable(const std::string& sourceName, EntryList&& aEntries,
                             std::string& error, HeldEcho* held,
                             const std::function<bool()>& roomWait) {
  return WriteTableFile(sourceName, aEntries, true, held, &aEntries, roomWait, error);
}
