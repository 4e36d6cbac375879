// The echo: the key as narrow text, then the value framed as wide text. A
// long list is echoed in chunks on several threads, each chunk held back in
// a slot of its own until the chunks before it have been written.
#include "table/echo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/parallel.h"
#include "console/console.h"
#include "table/prefetch.h"

namespace {

// Chunks of a list that is only echoed.
const size_t kEchoChunkEntries = 1024;

void EchoRange(const EntryList& aEntries, size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    if (i + kPrefetchAhead < last)
      PrefetchEntry(aEntries, i + kPrefetchAhead);
    EchoEntry(aEntries, aEntries.entries[i]);
  }
}

}  // namespace

void EchoEntry(const EntryList& list, const Entry& entry) {
  const std::string_view key = list.Key(entry);
  const std::u16string_view value = list.Value(entry);
  ConsoleWrite(key.data(), key.size());
  ConsoleWrite(" == '", 5);  // ASCII, the same bytes as wide text
  ConsoleWriteWide(value.data(), value.size());
  ConsoleWrite("'\r\n", 3);
}

void EchoEntries(const EntryList& aEntries) {
  EchoInChunks(aEntries, kEchoChunkEntries, 2 * ParallelWidth(), true, nullptr, nullptr);
}

void EchoInChunks(const EntryList& aEntries, size_t chunkEntries, size_t window, bool together,
                  const std::function<void(size_t)>& work,
                  const std::function<void(size_t)>& finish) {
  const size_t count = aEntries.size();
  const size_t chunks = count == 0 ? 1 : (count + chunkEntries - 1) / chunkEntries;
  auto range = [&](size_t c) {
    EchoRange(aEntries, c * chunkEntries, std::min(count, (c + 1) * chunkEntries));
  };
  if (!together || chunks == 1 || ParallelWidth() == 1) {
    for (size_t c = 0; c < chunks; ++c) {
      if (work)
        work(c);
      if (finish)
        finish(c);
      range(c);
    }
    return;
  }
  std::vector<std::string> held(window);
  ParallelForInOrder(
      chunks, window,
      [&](size_t c) {
        if (work)
          work(c);
        ConsoleHold hold(held[c % window]);
        range(c);
      },
      [&](size_t c) {
        if (finish)
          finish(c);
        std::string& lines = held[c % window];
        ConsoleWriteHeld(lines);
        lines.clear();
      });
}
