// The echo: the key as narrow text, then the value framed as wide text. A
// long list is echoed in chunks on several threads, each chunk held back in
// a slot of its own until the chunks before it have been written.
#include "table/echo.h"

#include <algorithm>
#include <utility>

#include "base/parallel.h"
#include "console/console.h"
#include "table/prefetch.h"

namespace {

// Chunks of a list that is only echoed.
const size_t kEchoChunkEntries = 512;

// Fewer chunks than this go faster on one thread than they could be shared out.
const size_t kChunksWorthSharing = 8;

void EchoRange(const EntryList& aEntries, size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    if (i + kPrefetchAhead < last)
      PrefetchEntry(aEntries, i + kPrefetchAhead);
    EchoEntry(aEntries, aEntries.entries[i]);
  }
}

// About the bytes of the echo lines of [first, last): all but the carriage
// returns added before line feeds in the strings.
size_t EchoBytes(const EntryList& aEntries, size_t first, size_t last) {
  size_t bytes = 0;
  for (size_t i = first; i < last; ++i)
    bytes += aEntries.entries[i].keyLength + aEntries.entries[i].valueLength + 9;
  return bytes + bytes / 32;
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

void EchoEntries(const EntryList& aEntries, HeldEcho* held) {
  EchoInChunks(aEntries, kEchoChunkEntries, ParallelWidth() + 2, true, nullptr, nullptr, held);
}

void EchoInChunks(const EntryList& aEntries, size_t chunkEntries, size_t window, bool together,
                  const std::function<void(size_t)>& work,
                  const std::function<void(size_t)>& finish, HeldEcho* held) {
  const size_t count = aEntries.size();
  const size_t chunks = count == 0 ? 1 : (count + chunkEntries - 1) / chunkEntries;
  auto first = [chunkEntries](size_t c) { return c * chunkEntries; };
  auto last = [count, chunkEntries](size_t c) { return std::min(count, (c + 1) * chunkEntries); };
  // The lines of chunk c, held in `lines`, which get about the room they
  // take: a held echo keeps them, and a slot's buffer is used again for
  // later chunks.
  auto hold = [&](size_t c, std::string& lines) {
    lines.reserve(EchoBytes(aEntries, first(c), last(c)));
    ConsoleHold into(lines);
    EchoRange(aEntries, first(c), last(c));
  };
  auto put = [&](std::string& lines) {
    if (held) {
      held->push_back(std::move(lines));
      lines = std::string();
    } else {
      ConsoleWriteHeld(lines);
      lines.clear();
    }
  };
  if (!together || chunks < kChunksWorthSharing || ParallelWidth() == 1) {
    std::string lines;
    for (size_t c = 0; c < chunks; ++c) {
      if (work)
        work(c);
      if (finish)
        finish(c);
      if (held) {
        hold(c, lines);
        put(lines);
      } else {
        EchoRange(aEntries, first(c), last(c));
      }
    }
    return;
  }
  std::vector<std::string> slots(window);
  ParallelForInOrder(
      chunks, window,
      [&](size_t c) {
        if (work)
          work(c);
        hold(c, slots[c % window]);
      },
      [&](size_t c) {
        if (finish)
          finish(c);
        put(slots[c % window]);
      });
}
