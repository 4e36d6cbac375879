// Key order through the fold, eight bytes at a time. The sort orders small
// records that carry the first folded bytes of each key and the entry's
// index, so that comparing two keys seldom leaves the records; ties go to
// the index, which keeps equal keys in list order and makes the order one
// and the same however the work is shared out: a large list is sorted in
// buckets on every core.
#include "table/key_order.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/key_fold.h"
#include "base/parallel.h"
#include "table/prefetch.h"

namespace {

// One entry as the sort sees it, in 24 bytes. The first 20 bytes of its
// folded key stand in two 64-bit words and a 32-bit one, the first byte
// highest and zeros after the key's end: comparing them as numbers orders
// keys as their bytes do, since no key holds a zero byte. Only keys that
// agree in all of them need the rest of the key, or its length.
const size_t kHeadWords = 2;
const size_t kHeadBytes = 8 * kHeadWords + 4;

struct SortRecord {
  uint64_t head[kHeadWords];
  uint32_t tail;   // folded bytes 16 to 19
  uint32_t index;  // the entry's place in the list
};

// The folded word of the key's bytes from `at` on: up to eight of them, the
// first one highest, zeros after the key's end.
uint64_t FoldedWordAt(std::string_view key, size_t at) {
  unsigned char piece[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (at + 8 <= key.size())
    std::memcpy(piece, key.data() + at, 8);  // a fixed-size copy: one load
  else if (at < key.size())
    std::memcpy(piece, key.data() + at, key.size() - at);
  uint64_t word;
#if defined(__GNUC__)
  std::memcpy(&word, piece, 8);
  word = __builtin_bswap64(word);
#else
  word = 0;
  for (unsigned char byte : piece)
    word = word << 8 | byte;
#endif
  return FoldWord(word);
}

using RecordList = std::vector<SortRecord, UninitializedAllocator<SortRecord>>;

// The first folded byte of a key, 0 for the empty key.
size_t FirstFoldedByte(std::string_view key) {
  return key.empty() ? 0 : kFold[static_cast<unsigned char>(key[0])];
}

// The order of the records: by key, then by index.
struct RecordLess {
  const EntryList& list;
  bool operator()(const SortRecord& a, const SortRecord& b) const {
    for (size_t w = 0; w < kHeadWords; ++w) {
      if (a.head[w] != b.head[w])
        return a.head[w] < b.head[w];
    }
    if (a.tail != b.tail)
      return a.tail < b.tail;
    const std::string_view x = list.Key(a.index);
    const std::string_view y = list.Key(b.index);
    if (x.size() > kHeadBytes && y.size() > kHeadBytes) {
      int order = CompareKeys(x.substr(kHeadBytes), y.substr(kHeadBytes));
      if (order != 0)
        return order < 0;
    } else if (x.size() != y.size()) {
      return x.size() < y.size();
    }
    return a.index < b.index;
  }
};

// The record of entry `i`.
SortRecord RecordOf(const EntryList& aEntries, size_t i) {
  const std::string_view key = aEntries.Key(i);
  SortRecord record;
  for (size_t w = 0; w < kHeadWords; ++w)
    record.head[w] = FoldedWordAt(key, 8 * w);
  record.tail = static_cast<uint32_t>(FoldedWordAt(key, 8 * kHeadWords) >> 32);
  record.index = static_cast<uint32_t>(i);
  return record;
}

// Lists shorter than this are sorted on one thread.
const size_t kParallelSortEntries = 1 << 15;

// The records of the list's entries in key order, on one thread.
RecordList SortedRecordsAlone(const EntryList& aEntries) {
  const size_t count = aEntries.size();
  // The records go straight into buckets by the first folded byte of their
  // key, which orders the buckets; each bucket is then sorted alone, small
  // enough to stay in the cache.
  std::vector<size_t> start(257, 0);
  for (size_t i = 0; i < count; ++i) {
    PrefetchKey(aEntries, i + kPrefetchAhead);
    ++start[1 + FirstFoldedByte(aEntries.Key(i))];
  }
  for (size_t bucket = 1; bucket <= 256; ++bucket)
    start[bucket] += start[bucket - 1];
  std::vector<size_t> next(start.begin(), start.end() - 1);
  RecordList records(count);  // every record is written below
  for (size_t i = 0; i < count; ++i) {
    PrefetchKey(aEntries, i + kPrefetchAhead);
    records[next[FirstFoldedByte(aEntries.Key(i))]++] = RecordOf(aEntries, i);
  }
  for (size_t bucket = 0; bucket < 256; ++bucket)
    std::sort(records.begin() + start[bucket], records.begin() + start[bucket + 1],
              RecordLess{aEntries});
  return records;
}

// The records of the list's entries in key order, sorted in `buckets`
// buckets at once. The bounds between the buckets come from a regular sample
// of the records: since no two records are equal (the index tells them
// apart), many equal keys still spread over the buckets. The entries are
// taken in `ranges` ranges at once: each counts how many of its records fall
// in each bucket, and then puts its records straight into their places.
RecordList SortedRecordsInBuckets(const EntryList& aEntries, size_t buckets, size_t ranges) {
  const size_t count = aEntries.size();
  // Shared out over the cores when the list is large enough that it pays;
  // a small one (of a test) goes one step after another.
  const bool large = count >= kParallelSortEntries;
  const RecordLess less{aEntries};
  const size_t kSamplesPerBucket = 32;
  const size_t samples = std::min(count, buckets * kSamplesPerBucket);
  std::vector<SortRecord> sample;
  for (size_t s = 0; s < samples; ++s)
    sample.push_back(RecordOf(aEntries, s * count / samples));
  std::sort(sample.begin(), sample.end(), less);
  std::vector<SortRecord> bounds;  // bucket b holds the records from bounds[b - 1] on
  for (size_t b = 1; b < buckets; ++b)
    bounds.push_back(sample[b * samples / buckets]);
  auto rangeStart = [count, ranges](size_t r) { return r * count / ranges; };

  // Each record's bucket, and how many records of each range each bucket gets.
  std::vector<uint8_t> bucketOf(count);
  std::vector<size_t> place(ranges * buckets, 0);  // range r, bucket b at [r * buckets + b]
  ParallelForIf(large, ranges, [&](size_t r) {
    size_t* counts = &place[r * buckets];
    for (size_t i = rangeStart(r); i < rangeStart(r + 1); ++i) {
      PrefetchKey(aEntries, i + kPrefetchAhead);
      const SortRecord record = RecordOf(aEntries, i);
      const size_t b = size_t(std::upper_bound(bounds.begin(), bounds.end(), record, less) -
                              bounds.begin());
      bucketOf[i] = static_cast<uint8_t>(b);
      ++counts[b];
    }
  });
  // The records of bucket b: those of range 0, then of range 1, and so on.
  std::vector<size_t> bucketStart(buckets + 1, 0);
  size_t at = 0;
  for (size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = at;
    for (size_t r = 0; r < ranges; ++r) {
      const size_t n = place[r * buckets + b];
      place[r * buckets + b] = at;
      at += n;
    }
  }
  bucketStart[buckets] = at;
  RecordList records(count);  // every record is written below
  ParallelForIf(large, ranges, [&](size_t r) {
    size_t* next = &place[r * buckets];
    for (size_t i = rangeStart(r); i < rangeStart(r + 1); ++i) {
      PrefetchKey(aEntries, i + kPrefetchAhead);
      records[next[bucketOf[i]]++] = RecordOf(aEntries, i);
    }
  });
  std::vector<uint8_t>().swap(bucketOf);
  ParallelForIf(large, buckets, [&](size_t b) {
    std::sort(records.begin() + bucketStart[b], records.begin() + bucketStart[b + 1], less);
  });
  return records;
}


// Copies in order are cut into this many slices, for the threads to share.
size_t Slices(size_t count) {
  return count < kParallelSortEntries ? 1 : ParallelWidth();
}

size_t SliceStart(size_t count, size_t slice) {
  return slice * count / Slices(count);
}

RecordList SortedRecords(const EntryList& aEntries) {
  const size_t width = ParallelWidth();
  if (width == 1 || aEntries.size() < kParallelSortEntries)
    return SortedRecordsAlone(aEntries);
  // Several buckets a thread even out the buckets' sizes and costs.
  return SortedRecordsInBuckets(aEntries, std::min<size_t>(4 * width, 256), width);
}

}  // namespace

bool EntryLess::operator()(const Entry& a, const Entry& b) const {
  return CompareKeys(list.Key(a), list.Key(b)) < 0;
}

std::vector<uint32_t> KeyOrder(const EntryList& aEntries) {
  const RecordList records = SortedRecords(aEntries);
  std::vector<uint32_t> order(records.size());
  ParallelFor(Slices(records.size()), [&](size_t s) {
    for (size_t j = SliceStart(records.size(), s); j < SliceStart(records.size(), s + 1); ++j)
      order[j] = records[j].index;
  });
  return order;
}

std::vector<uint32_t> KeyOrderInBuckets(const EntryList& aEntries, size_t buckets, size_t ranges) {
  if (aEntries.empty())
    return {};
  const RecordList records = SortedRecordsInBuckets(aEntries, buckets, ranges);
  std::vector<uint32_t> order(records.size());
  for (size_t j = 0; j < records.size(); ++j)
    order[j] = records[j].index;
  return order;
}

void SortEntries(EntryList& aEntries) {
  // The records are gone before the sorted list is made, so that the two
  // never take memory at the same time.
  const std::vector<uint32_t> order = KeyOrder(aEntries);
  std::vector<Entry> sorted(order.size());
  ParallelFor(Slices(order.size()), [&](size_t s) {
    for (size_t j = SliceStart(order.size(), s); j < SliceStart(order.size(), s + 1); ++j) {
      sorted[j] = aEntries.entries[order[j]];
    }
  });
  aEntries.entries.swap(sorted);
}
