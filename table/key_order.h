// Key order: identifiers compared byte by byte with A..Z counted as a..z.
#pragma once

#include <string>

#include "table/entry.h"

// Negative, zero or positive as `a` comes before, equals or comes after `b` in key order.
int CompareKeys(const std::string& a, const std::string& b);

// True when the key of `a` comes strictly before the key of `b`.
struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const;
};

// Puts the list into key order, in place; equal keys end up side by side.
void SortEntries(EntryList& aEntries);
