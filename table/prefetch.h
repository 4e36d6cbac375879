// Asking for an entry's strings ahead of their use: after the sort the
// strings of neighbouring entries lie anywhere in memory, and a loop over
// the list hides most of the wait when it asks a few entries ahead.
#pragma once

#include <cstddef>

#include "table/entry.h"

const size_t kPrefetchAhead = 8;

inline void PrefetchStrings(const EntryList& aEntries, size_t index) {
#if defined(__GNUC__)
  if (index < aEntries.size()) {
    __builtin_prefetch(aEntries[index].key.data());
    __builtin_prefetch(aEntries[index].value.data());
  }
#else
  (void)aEntries;
  (void)index;
#endif
}
