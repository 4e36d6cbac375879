// What changed between two string tables of one file: strings whose value
// changed, strings added and strings removed, matched by their exact key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "table/entry.h"

// A table in brief, for comparing it later without keeping it: a hash of
// each entry's key and of its value, 16 bytes an entry, in key-hash order.
struct TableDigest {
  struct Item {
    uint64_t key;
    uint64_t value;
  };
  std::vector<Item> items;
};

TableDigest DigestTable(const EntryList& table);

struct TableChanges {
  size_t changed = 0;
  size_t added = 0;
  size_t removed = 0;
};

// Compares the table of `before` with that of `after`. A key that a table
// holds more than once is matched occurrence by occurrence, in table order.
// Keys and values are told apart by their 64-bit hashes.
TableChanges CompareTables(const TableDigest& before, const TableDigest& after);

// The same count made from the entries themselves, keys and values compared
// exactly. Lists in key order (as every table buildstrings writes) are walked
// side by side, each entry once; others are compared through their digests.
TableChanges CompareEntryLists(const EntryList& before, const EntryList& after);

// Two lists of entries compared place by place, as a file's entries stand in
// file order, where the strings of neighbouring entries are neighbours in
// their block. True when both have the same keys in the same places: then
// nothing was added or removed, and `changed` counts the values that differ.
// False at the first key that differs.
bool SameKeysInPlace(const TextBlock& beforeBlock, const std::vector<Entry>& before,
                     const TextBlock& afterBlock, const std::vector<Entry>& after,
                     size_t& changed);

// True when some string was changed, added or removed.
inline bool AnyChanges(const TableChanges& changes) {
  return changes.changed + changes.added + changes.removed > 0;
}

// "(1 changed, 0 added, 0 removed)".
std::string DescribeChanges(const TableChanges& changes);
