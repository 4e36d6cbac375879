// DigestTable and CompareTables: hashes in key-hash order, then position,
// walked side by side; CompareEntryLists: lists in key order walked side by
// side, a run of keys that key order holds equal at a time.
#include "table/table_diff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>
#include <vector>

#include "base/key_fold.h"
#include "table/prefetch.h"

TableDigest DigestTable(const EntryList& table) {
  struct Hashed {
    TableDigest::Item item;
    size_t position;
  };
  std::vector<Hashed> hashed(table.size());
  for (size_t i = 0; i < hashed.size(); ++i) {
    hashed[i].item.key = std::hash<std::string_view>()(table.Key(i));
    hashed[i].item.value = std::hash<std::u16string_view>()(table.Value(i));
    hashed[i].position = i;
  }
  // Positions break ties, so that repeated keys stay in table order.
  std::sort(hashed.begin(), hashed.end(), [](const Hashed& a, const Hashed& b) {
    return a.item.key != b.item.key ? a.item.key < b.item.key : a.position < b.position;
  });
  TableDigest digest;
  digest.items.reserve(hashed.size());
  for (const Hashed& entry : hashed)
    digest.items.push_back(entry.item);
  return digest;
}

TableChanges CompareTables(const TableDigest& before, const TableDigest& after) {
  const std::vector<TableDigest::Item>& old = before.items;
  const std::vector<TableDigest::Item>& now = after.items;
  TableChanges changes;
  size_t i = 0;
  size_t j = 0;
  while (i < old.size() && j < now.size()) {
    if (old[i].key < now[j].key) {
      ++changes.removed;
      ++i;
    } else if (old[i].key > now[j].key) {
      ++changes.added;
      ++j;
    } else {
      changes.changed += old[i].value != now[j].value;
      ++i;
      ++j;
    }
  }
  changes.removed += old.size() - i;
  changes.added += now.size() - j;
  return changes;
}

namespace {

// CompareKeys, eight bytes at a time up to the first that differ: the keys of
// a table share long beginnings.
int CompareKeysQuickly(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  size_t at = 0;
  for (; at + 8 <= common; at += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    if (x != y && FoldWord(x) != FoldWord(y))
      break;
  }
  return CompareKeys(a.substr(at), b.substr(at));
}

bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool SameValue(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), 2 * a.size()) == 0;
}

// The end of the run of keys that key order holds equal to the key at `at`.
// False when the list is found out of key order on the way.
bool RunEnd(const EntryList& list, size_t at, size_t& end) {
  for (end = at + 1; end < list.size(); ++end) {
    const int order = CompareKeysQuickly(list.Key(end - 1), list.Key(end));
    if (order < 0)
      return true;
    if (order > 0)
      return false;
  }
  return true;
}

// Counts the changes between the runs [i, iEnd) of `before` and [j, jEnd) of
// `after`, whose keys key order holds equal: exact keys are matched
// occurrence by occurrence, in list order.
void CompareRuns(const EntryList& before, size_t i, size_t iEnd, const EntryList& after, size_t j,
                 size_t jEnd, TableChanges& changes) {
  if (iEnd - i == 1 && jEnd - j == 1) {  // the usual case: a key that each list has once
    if (SameKey(before.Key(i), after.Key(j))) {
      changes.changed += !SameValue(before.Value(i), after.Value(j));
    } else {
      ++changes.removed;
      ++changes.added;
    }
    return;
  }
  // Each run's places in order of the exact key, equal keys in list order.
  const auto byKey = [](const EntryList& list, size_t from, size_t to) {
    std::vector<size_t> places(to - from);
    std::iota(places.begin(), places.end(), from);
    std::stable_sort(places.begin(), places.end(),
                     [&list](size_t a, size_t b) { return list.Key(a) < list.Key(b); });
    return places;
  };
  const std::vector<size_t> old = byKey(before, i, iEnd);
  const std::vector<size_t> now = byKey(after, j, jEnd);
  size_t a = 0;
  size_t b = 0;
  while (a < old.size() && b < now.size()) {
    const std::string_view x = before.Key(old[a]);
    const std::string_view y = after.Key(now[b]);
    if (x < y) {
      ++changes.removed;
      ++a;
    } else if (y < x) {
      ++changes.added;
      ++b;
    } else {
      changes.changed += !SameValue(before.Value(old[a]), after.Value(now[b]));
      ++a;
      ++b;
    }
  }
  changes.removed += old.size() - a;
  changes.added += now.size() - b;
}

}  // namespace

bool SameKeysInPlace(const TextBlock& beforeBlock, const std::vector<Entry>& before,
                     const TextBlock& afterBlock, const std::vector<Entry>& after,
                     size_t& changed) {
  if (before.size() != after.size())
    return false;
  const char* oldBytes = reinterpret_cast<const char*>(beforeBlock.data());
  const char* newBytes = reinterpret_cast<const char*>(afterBlock.data());
  changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const Entry& a = before[i];
    const Entry& b = after[i];
    if (!SameKey({oldBytes + a.keyOffset, a.keyLength}, {newBytes + b.keyOffset, b.keyLength}))
      return false;
    changed += !SameValue({beforeBlock.data() + a.valueOffset / 2, a.valueLength},
                          {afterBlock.data() + b.valueOffset / 2, b.valueLength});
  }
  return true;
}

TableChanges CompareEntryLists(const EntryList& before, const EntryList& after) {
  TableChanges changes;
  size_t i = 0;
  size_t j = 0;
  size_t iEnd = 0;
  size_t jEnd = 0;
  bool ordered = before.empty() || RunEnd(before, 0, iEnd);
  ordered = ordered && (after.empty() || RunEnd(after, 0, jEnd));
  while (ordered && i < before.size() && j < after.size()) {
    // In key order the strings of a parsed file lie anywhere in its text.
    PrefetchEntry(before, i + kPrefetchAhead);
    PrefetchEntry(after, j + kPrefetchAhead);
    const std::string_view key = before.Key(i);
    const int order = SameKey(key, after.Key(j)) ? 0 : CompareKeysQuickly(key, after.Key(j));
    if (order <= 0) {
      if (order < 0)
        changes.removed += iEnd - i;
      else
        CompareRuns(before, i, iEnd, after, j, jEnd, changes);
      i = iEnd;
      ordered = i == before.size() || RunEnd(before, i, iEnd);
    }
    if (order >= 0) {
      if (order > 0)
        changes.added += jEnd - j;
      j = jEnd;
      ordered = ordered && (j == after.size() || RunEnd(after, j, jEnd));
    }
  }
  if (!ordered)
    return CompareTables(DigestTable(before), DigestTable(after));
  // What one list holds beyond the other's end has no match, in any order.
  changes.removed += before.size() - i;
  changes.added += after.size() - j;
  return changes;
}

std::string DescribeChanges(const TableChanges& changes) {
  return "(" + std::to_string(changes.changed) + " changed, " + std::to_string(changes.added) +
         " added, " + std::to_string(changes.removed) + " removed)";
}
