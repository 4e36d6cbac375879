// DigestTable and CompareTables: hashes in key-hash order, then position,
// walked side by side.
#include "table/table_diff.h"

#include <algorithm>
#include <functional>
#include <string_view>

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

std::string DescribeChanges(const TableChanges& changes) {
  return "(" + std::to_string(changes.changed) + " changed, " + std::to_string(changes.added) +
         " added, " + std::to_string(changes.removed) + " removed)";
}
