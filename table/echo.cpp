// The echo: the key as narrow text, then the value framed as wide text.
#include "table/echo.h"

#include "console/console.h"
#include "table/prefetch.h"

void EchoEntry(const EntryList& list, const Entry& entry) {
  const std::string_view key = list.Key(entry);
  const std::u16string_view value = list.Value(entry);
  ConsoleWrite(key.data(), key.size());
  ConsoleWrite(" == '", 5);  // ASCII, the same bytes as wide text
  ConsoleWriteWide(value.data(), value.size());
  ConsoleWrite("'\r\n", 3);
}

void EchoEntries(const EntryList& aEntries) {
  for (size_t i = 0; i < aEntries.size(); ++i) {
    PrefetchEntry(aEntries, i + kPrefetchAhead);
    EchoEntry(aEntries, aEntries.entries[i]);
  }
}
