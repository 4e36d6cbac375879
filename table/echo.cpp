// The echo: the key as narrow text, then the value framed as wide text.
#include "table/echo.h"

#include "console/console.h"

void EchoEntries(const EntryList& aEntries) {
  for (const Entry& entry : aEntries) {
    ConsoleWrite(entry.key);
    ConsoleWriteWide(u" == '");
    ConsoleWriteWide(entry.value);
    ConsoleWriteWide(u"'\r\n");
  }
}
