// What changed between two string tables of one file: strings whose value
// changed, strings added and strings removed, matched by their exact key.
#pragma once

#include <cstddef>
#include <string>

#include "table/entry.h"

struct TableChanges {
  size_t changed = 0;
  size_t added = 0;
  size_t removed = 0;
};

// Compares `before` with `after`. A key that a list holds more than once is
// matched occurrence by occurrence, in list order.
TableChanges CompareTables(const EntryList& before, const EntryList& after);

// "(1 changed, 0 added, 0 removed)".
std::string DescribeChanges(const TableChanges& changes);
