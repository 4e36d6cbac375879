// DumpSource: the entries in an order that the sort maps onto the table's,
// each as an identifier line and a value line.
#include "check/dump.h"

#include "check/diagnostic.h"
#include "table/key_order.h"

namespace {

void PutUnit(std::string& bytes, char16_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

void PutText(std::string& bytes, const char16_t* text) {
  for (; *text; ++text)
    PutUnit(bytes, *text);
}

void PutValue(std::string& bytes, const std::u16string& value) {
  for (size_t i = 0; i < value.size(); ++i) {
    char16_t unit = value[i];
    if (unit == u'\\')
      PutText(bytes, u"\\\\");
    else if (unit == u'\n')
      PutText(bytes, u"\\n");
    else if (unit == u'\r' && i + 1 < value.size())
      PutText(bytes, u"\\r");
    else
      PutUnit(bytes, unit);
  }
}

// The index of an entry, in place of its value: the sort looks at keys only.
std::u16string Tag(size_t index) {
  return std::u16string{static_cast<char16_t>(index & 0xFFFF),
                        static_cast<char16_t>((index >> 16) & 0xFFFF)};
}

size_t Untag(const std::u16string& tag) {
  return size_t(tag[0]) | size_t(tag[1]) << 16;
}

// Where each entry of the sorted `table` must stand before the sort. The
// sort moves entries by their keys alone, so entries with equal keys can be
// swapped in its input without changing what it does: sorting the table
// itself shows which place ends where, and placing each entry where its
// place's counterpart came from gives an input that sorts to the table.
EntryList SortInput(const EntryList& table) {
  EntryList tagged = table;
  for (size_t i = 0; i < tagged.size(); ++i)
    tagged[i].value = Tag(i);
  SortEntries(tagged);
  EntryList input(table.size());
  for (size_t j = 0; j < tagged.size(); ++j)
    input[Untag(tagged[j].value)] = table[j];
  return input;
}

bool SameEntries(const EntryList& a, const EntryList& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].value != b[i].value)
      return false;
  return true;
}

}  // namespace

bool DumpSource(const EntryList& table, std::string& bytes, std::string& problem,
                std::string& warning) {
  bytes.clear();
  problem.clear();
  warning.clear();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].key.find('\n') != std::string::npos) {
      problem = "entry " + std::to_string(i + 1) + " ('" + ShowKey(table[i].key) +
                "') holds a line feed in its identifier, which no source line can";
      return false;
    }
  }
  EntryList input = SortInput(table);
  EntryList check = input;
  SortEntries(check);
  if (!SameEntries(check, table)) {
    warning = "the table is not in key order; buildstrings writes these entries sorted";
    input = table;
  }
  bytes = "\xFF\xFE";
  for (const Entry& entry : input) {
    PutText(bytes, u"STR_");
    for (char byte : entry.key)
      PutUnit(bytes, static_cast<unsigned char>(byte));
    PutUnit(bytes, u'\n');
    PutValue(bytes, entry.value);
    PutUnit(bytes, u'\n');
  }
  PutText(bytes, u"$\n");
  return true;
}
