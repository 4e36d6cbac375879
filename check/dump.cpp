// DumpSource: the entries in table order, each as an identifier line and a
// value line; the sort keeps equal keys in file order, so a table in key
// order sorts back to itself.
#include "check/dump.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/diagnostic.h"
#include "source/encoding.h"
#include "source/escape.h"
#include "table/key_order.h"

namespace {

// The value with its escapes written back. A carriage return that ends it is
// its line's CR LF ending, and stays as it is.
void PutValue(std::string& bytes, std::u16string_view value) {
  const bool endsWithCr = !value.empty() && value.back() == u'\r';
  if (endsWithCr)
    value.remove_suffix(1);
  AppendUnits(bytes, EscapeString(value));
  if (endsWithCr)
    AppendUint16(bytes, u'\r');
}

}  // namespace

bool DumpSource(const EntryList& table, std::string& bytes, std::string& problem,
                std::string& warning) {
  bytes.clear();
  problem.clear();
  warning.clear();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table.Key(i).find('\n') != std::string_view::npos) {
      problem = "entry " + std::to_string(i + 1) + " ('" + ShowKey(table.Key(i)) +
                "') holds a line feed in its identifier, which no source line can";
      return false;
    }
  }
  if (!std::is_sorted(table.entries.begin(), table.entries.end(), EntryLess{table}))
    warning = "the table is not in key order; buildstrings writes these entries sorted";
  bytes = kUtf16LeMark;
  for (size_t i = 0; i < table.size(); ++i) {
    AppendUnits(bytes, u"STR_");
    for (char byte : table.Key(i))
      AppendUint16(bytes, static_cast<unsigned char>(byte));
    AppendUint16(bytes, u'\n');
    PutValue(bytes, table.Value(i));
    AppendUint16(bytes, u'\n');
  }
  AppendUnits(bytes, u"$\n");
  return true;
}
