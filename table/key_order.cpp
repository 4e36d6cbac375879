// Key order through a 256-entry fold table that maps A..Z to a..z and nothing
// else. The sort works on small records that carry the first folded bytes of
// each key, so that comparing two keys seldom leaves the records, and then
// moves each entry once into its place.
#include "table/key_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
  return table;
}

const std::array<unsigned char, 256> kFold = MakeFoldTable();

// One entry as the sort sees it. Its folded key is cut into 64-bit words,
// eight bytes each with the first one highest and zeros after the key's end;
// comparing the words as numbers orders keys as their bytes do, and where all
// words agree the shorter key comes first. The first words travel in the
// record, so that most comparisons read nothing else; the words after them
// stand in the key block from `offset` on.
const uint32_t kRecordWords = 3;

struct SortRecord {
  uint64_t head[kRecordWords];
  uint32_t offset;
  uint32_t length;
  uint32_t index;  // the entry's place before the sort
};

// The same answer as EntryLess on the two entries.
struct RecordLess {
  const uint64_t* words;
  bool operator()(const SortRecord& a, const SortRecord& b) const {
    for (uint32_t w = 0; w < kRecordWords; ++w) {
      if (a.head[w] != b.head[w])
        return a.head[w] < b.head[w];
    }
    uint32_t common = (std::min(a.length, b.length) + 7) / 8;
    for (uint32_t w = kRecordWords; w < common; ++w) {
      uint64_t x = words[a.offset + w - kRecordWords];
      uint64_t y = words[b.offset + w - kRecordWords];
      if (x != y)
        return x < y;
    }
    return a.length < b.length;
  }
};

// The fold of eight bytes at once. Within each byte: `low` has the high bit
// cleared, and adding 25 or 3F to it sets the high bit when it lies above Z
// or at A or above, with no carry into the next byte; 80 >> 2 is the 20 that
// turns a capital into a small letter. Bytes from 80 on stay as they are.
uint64_t FoldWord(uint64_t word) {
  const uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t low = word & ~kHighBits;
  uint64_t aboveZ = low + 0x2525252525252525ull;
  uint64_t fromA = low + 0x3F3F3F3F3F3F3F3Full;
  uint64_t capitals = fromA & ~aboveZ & ~word & kHighBits;
  return word | (capitals >> 2);
}

// The folded word of the key's bytes from `at` on: up to eight of them, the
// first one highest, zeros after the key's end.
uint64_t FoldedWordAt(const std::string& key, size_t at) {
  unsigned char piece[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (at < key.size())
    std::memcpy(piece, key.data() + at, std::min<size_t>(key.size() - at, 8));
  uint64_t word = 0;
  for (unsigned char byte : piece)
    word = word << 8 | byte;
  return FoldWord(word);
}

// Folds every key into its record and, past the record's words, into
// `words`. False when the list or the key block is too long for the record's
// 32-bit fields.
bool MakeSortRecords(const EntryList& aEntries, std::vector<uint64_t>& words,
                     std::vector<SortRecord>& records) {
  const size_t limit = std::numeric_limits<uint32_t>::max();
  if (aEntries.size() > limit)
    return false;
  size_t total = 0;
  for (const Entry& entry : aEntries)
    total += std::max<size_t>((entry.key.size() + 7) / 8, kRecordWords) - kRecordWords;
  if (total > limit)
    return false;
  words.resize(total);
  records.resize(aEntries.size());
  size_t offset = 0;
  for (size_t i = 0; i < aEntries.size(); ++i) {
    const std::string& key = aEntries[i].key;
    SortRecord& record = records[i];
    record.offset = static_cast<uint32_t>(offset);
    record.length = static_cast<uint32_t>(key.size());
    record.index = static_cast<uint32_t>(i);
    for (uint32_t w = 0; w < kRecordWords; ++w)
      record.head[w] = FoldedWordAt(key, 8 * size_t(w));
    for (size_t at = 8 * size_t(kRecordWords); at < key.size(); at += 8)
      words[offset++] = FoldedWordAt(key, at);
  }
  return true;
}

// Puts the entry that came from place `from[j]` into place j for every j,
// moving each entry once, along the cycles of the permutation.
void PermuteEntries(EntryList& aEntries, std::vector<uint32_t>& from) {
  for (size_t start = 0; start < from.size(); ++start) {
    if (from[start] == start)
      continue;
    Entry held = std::move(aEntries[start]);
    size_t place = start;
    for (;;) {
      size_t source = from[place];
      from[place] = static_cast<uint32_t>(place);
      if (source == start) {
        aEntries[place] = std::move(held);
        break;
      }
      aEntries[place] = std::move(aEntries[source]);
      place = source;
    }
  }
}

}  // namespace

int CompareKeys(const std::string& a, const std::string& b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    int diff = kFold[pa[i]] - kFold[pb[i]];
    if (diff != 0)
      return diff;
  }
  // The end of a key counts below every byte: the shorter key comes first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool EntryLess::operator()(const Entry& a, const Entry& b) const {
  return CompareKeys(a.key, b.key) < 0;
}

void SortEntries(EntryList& aEntries) {
  std::vector<uint64_t> words;
  std::vector<SortRecord> records;
  if (!MakeSortRecords(aEntries, words, records)) {
    std::sort(aEntries.begin(), aEntries.end(), EntryLess());
    return;
  }
  // The records get the same comparisons as the entries would, so the
  // order, that of equal keys included, is the one std::sort gives them.
  std::sort(records.begin(), records.end(), RecordLess{words.data()});
  std::vector<uint64_t>().swap(words);
  std::vector<uint32_t> from(records.size());
  for (size_t j = 0; j < records.size(); ++j)
    from[j] = records[j].index;
  std::vector<SortRecord>().swap(records);
  PermuteEntries(aEntries, from);
}
