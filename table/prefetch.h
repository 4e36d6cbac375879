// Asking for an entry's strings ahead of their use: in key order the strings
// of neighbouring entries lie anywhere in the block, and a loop over the
// list hides most of the wait when it asks a few entries ahead.
#pragma once

#include <cstddef>

#include "table/entry.h"

const size_t kPrefetchAhead = 32;

inline void PrefetchKey(const EntryList& aEntries, size_t index) {
#if defined(__GNUC__)
  if (index < aEntries.size())
    __builtin_prefetch(reinterpret_cast<const char*>(aEntries.block.data()) +
                       aEntries.entries[index].keyOffset);
#else
  (void)aEntries;
  (void)index;
#endif
}

inline void PrefetchEntry(const EntryList& aEntries, size_t index) {
#if defined(__GNUC__)
  if (index < aEntries.size()) {
    const Entry& entry = aEntries.entries[index];
    const char* block = reinterpret_cast<const char*>(aEntries.block.data());
    __builtin_prefetch(block + entry.keyOffset);
    __builtin_prefetch(block + entry.valueOffset);
  }
#else
  (void)aEntries;
  (void)index;
#endif
}
