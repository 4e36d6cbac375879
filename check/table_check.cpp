// CheckTable: the table reader's verdict, the layout against the writer's
// for the same entries, then a byte comparison with the writer's output for
// the source, with the first difference as the reason.
#include "check/table_check.h"

#include "check/rules.h"
#include "table/format.h"
#include "table/key_order.h"
#include "table/string_table.h"
#include "table/table_reader.h"

namespace {

// Why `table` (as read) is not `wanted` (as buildstrings writes it); empty
// when the entries are the same and only the layout differs.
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
  return "";
}

std::string EntryNamed(const EntryList& table, size_t index) {
  return "entry " + std::to_string(index + 1) + " ('" + ShowKey(table.Key(index)) + "')";
}

void CheckKeyOrder(const std::string& name, const EntryList& table, DiagnosticList& out) {
  size_t first = 0;
  size_t places = 0;
  for (size_t i = 1; i < table.size(); ++i) {
    if (CompareKeys(table.Key(i - 1), table.Key(i)) <= 0)
      continue;
    if (places++ == 0)
      first = i;
  }
  if (places == 0)
    return;
  std::string message = "not in key order: " + EntryNamed(table, first) + " sorts before " +
                        EntryNamed(table, first - 1);
  if (places > 1)
    message += ", and " + CountOf(places - 1, "more place", "more places");
  out.push_back(MakeFinding(rules::kTableOrder, name, 0, 0,
                            message + "; the game looks entries up in key order"));
}

void CheckKeyLineFeeds(const std::string& name, const EntryList& table, DiagnosticList& out) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table.Key(i).find('\n') != std::string_view::npos)
      out.push_back(MakeFinding(
          rules::kTableIdLineFeed, name, 0, 0,
          EntryNamed(table, i) + " holds a line feed in its identifier, which no source line can"));
}

// Where the writer puts the filler byte for `table`, or npos without one.
size_t FillerOffset(const EntryList& table) {
  size_t end = KeysStartOf(table.size());
  for (const Entry& entry : table.entries)
    end += entry.keyLength + 1;
  return end % 2 != 0 ? end : std::string::npos;
}

// The filler byte and the bytes after the last value, where the table is
// laid out as the writer lays out its entries.
void CheckLayout(const std::string& name, const std::string& bytes, const EntryList& table,
                 DiagnosticList& out) {
  std::string wanted;
  StringTableBytes(table, wanted);
  if (bytes.size() < wanted.size())
    return;
  const size_t filler = FillerOffset(table);
  for (size_t i = 0; i < wanted.size(); ++i)
    if (bytes[i] != wanted[i] && i != filler)
      return;
  if (filler != std::string::npos && bytes[filler] != wanted[filler]) {
    const unsigned char byte = static_cast<unsigned char>(bytes[filler]);
    out.push_back(MakeFinding(rules::kTableFiller, name, 0, 0,
                              std::string("the filler byte after the identifiers is ") +
                                  ShowByte(byte) + ", not FF"));
  }
  if (bytes.size() > wanted.size())
    out.push_back(MakeFinding(
        rules::kTableTrailingBytes, name, 0, 0,
        CountOf(bytes.size() - wanted.size(), "byte", "bytes") + " after the last value"));
}

}  // namespace

void CheckTable(const std::string& name, const std::string& bytes, const CheckedSource* source,
                DiagnosticList& out) {
  EntryList table;
  std::string error;
  if (!ReadStringTable(bytes.data(), bytes.size(), table, error)) {
    out.push_back(MakeFinding(rules::kTableInvalid, name, 0, 0, "not a valid table: " + error));
    return;
  }
  const size_t before = out.size();
  CheckKeyOrder(name, table, out);
  CheckKeyLineFeeds(name, table, out);
  CheckLayout(name, bytes, table, out);
  if (!source)
    return;
  // What buildstrings writes for the source: its entries sorted by the same sort.
  EntryList sorted = source->entries;
  SortEntries(sorted);
  std::string wanted;
  StringTableBytes(sorted, wanted);
  if (wanted == bytes)
    return;
  std::string difference = Difference(table, sorted, source->name);
  if (difference.empty()) {
    // The same entries: a layout finding above already says what differs.
    if (out.size() > before)
      return;
    difference = "its layout differs from what buildstrings writes";
  }
  out.push_back(MakeFinding(rules::kTableStale, name, 0, 0,
                            "stale table: " + difference + " (run buildstrings)"));
}
