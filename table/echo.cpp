// The echo: the key as narrow text, then the value framed as wide text.
#include "table/echo.h"

#include "console/console.h"
#include "table/prefetch.h"

void EchoEntries(const EntryList& aEntries) {
  for (size_t i = 0; i < aEntries.size(); ++i) {
    PrefetchStrings(aEntries, i + kPrefetchAhead);
    const Entry& entry = aEntries[i];
    ConsoleWrite(entry.key);
    ConsoleWrite(" == '", 5);  // ASCII, the same bytes as wide text
    ConsoleWriteWide(entry.value);
    ConsoleWrite("'\r\n", 3);
  }
}
