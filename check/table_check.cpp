// CheckTable: the table reader's verdict, then a byte comparison with the
// writer's output for the source, with the first difference as the reason.
#include "check/table_check.h"

#include "table/key_order.h"
#include "table/string_table.h"
#include "table/table_reader.h"

namespace {

// Why `table` (as read) is not `wanted` (as buildstrings writes it).
std::string Difference(const EntryList& table, const EntryList& wanted,
                       const std::string& sourceName) {
  if (table.size() != wanted.size())
    return "it has " + CountOf(table.size(), "entry", "entries") + ", " + sourceName + " gives " +
           std::to_string(wanted.size());
  for (size_t i = 0; i < table.size(); ++i) {
    if (table.Key(i) != wanted.Key(i))
      return "entry " + std::to_string(i + 1) + " is '" + ShowKey(table.Key(i)) + "', " +
             sourceName + " gives '" + ShowKey(wanted.Key(i)) + "'";
    if (table.Value(i) != wanted.Value(i))
      return "the value of '" + ShowKey(table.Key(i)) + "' differs from " + sourceName + "'s";
  }
  return "its layout differs from what buildstrings writes";
}

}  // namespace

void CheckTable(const std::string& name, const std::string& bytes, const CheckedSource* source,
                DiagnosticList& out) {
  EntryList table;
  std::string error;
  if (!ReadStringTable(bytes.data(), bytes.size(), table, error)) {
    out.push_back(Diagnostic{name, 0, 0, Severity::kError, "not a valid table: " + error});
    return;
  }
  if (!source)
    return;
  // What buildstrings writes for the source: its entries sorted by the same sort.
  EntryList sorted = source->entries;
  SortEntries(sorted);
  std::string wanted;
  StringTableBytes(sorted, wanted);
  if (wanted == bytes)
    return;
  out.push_back(Diagnostic{
      name, 0, 0, Severity::kWarning,
      "stale table: " + Difference(table, sorted, source->name) + " (run buildstrings)"});
}
