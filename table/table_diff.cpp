// CompareTables: both lists' positions sorted by exact key (then position),
// walked side by side.
#include "table/table_diff.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::string_view KeyOf(const EntryList& list, size_t index) {
  return list.Key(index);
}

std::u16string_view ValueOf(const EntryList& list, size_t index) {
  return list.Value(index);
}

std::vector<uint32_t> ByKey(const EntryList& list) {
  std::vector<uint32_t> order(list.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<uint32_t>(i);
  // Positions break ties, so repeated keys stay in list order.
  std::sort(order.begin(), order.end(), [&list](uint32_t a, uint32_t b) {
    int byKey = KeyOf(list, a).compare(KeyOf(list, b));
    return byKey != 0 ? byKey < 0 : a < b;
  });
  return order;
}

}  // namespace

TableChanges CompareTables(const EntryList& before, const EntryList& after) {
  const std::vector<uint32_t> old = ByKey(before);
  const std::vector<uint32_t> now = ByKey(after);
  TableChanges changes;
  size_t i = 0;
  size_t j = 0;
  while (i < old.size() && j < now.size()) {
    int byKey = KeyOf(before, old[i]).compare(KeyOf(after, now[j]));
    if (byKey < 0) {
      ++changes.removed;
      ++i;
    } else if (byKey > 0) {
      ++changes.added;
      ++j;
    } else {
      changes.changed += ValueOf(before, old[i]) != ValueOf(after, now[j]);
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
