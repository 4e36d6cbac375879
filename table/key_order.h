// Key order: identifiers compared byte by byte with A..Z counted as a..z.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/key_fold.h"  // CompareKeys: the order of keys that the sort follows
#include "table/entry.h"

// True when the key of entry `a` comes strictly before the key of entry `b` of `list`.
struct EntryLess {
  const EntryList& list;
  bool operator()(const Entry& a, const Entry& b) const;
};

// The indexes of the list's entries in key order; entries with equal keys
// keep their order in the list. The entries are not touched.
std::vector<uint32_t> KeyOrder(const EntryList& aEntries);

// KeyOrder through `buckets` buckets (2 to 256) over `ranges` ranges of the
// list, as a large list is sorted on several cores; the same order.
std::vector<uint32_t> KeyOrderInBuckets(const EntryList& aEntries, size_t buckets, size_t ranges);

// Puts the entries into key order, in place; equal keys keep their order.
// The strings stay where they are in the block.
void SortEntries(EntryList& aEntries);
