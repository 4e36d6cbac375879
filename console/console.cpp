// The one console writer: applies the text-stream rule and buffers the bytes
// for standard output in a large block, a whole piece of text at a time.
#include "console/console.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console_platform.h"

namespace {

const size_t kBufferSize = 1 << 16;
const size_t kShortPiece = 8;
char g_buffer[kBufferSize];
size_t g_used = 0;
std::string* g_capture = nullptr;
void (*g_sink)(const char*, size_t) = nullptr;

void Emit(const char* bytes, size_t length) {
  if (g_capture) {
    g_capture->append(bytes, length);
    return;
  }
  if (g_sink) {
    g_sink(bytes, length);
    return;
  }
  WriteStandardOutput(bytes, length);
}

// Makes room in the buffer and returns how many more bytes of text it takes
// with their added carriage returns, were every one a line feed.
size_t Room() {
  if (kBufferSize - g_used < 2)
    ConsoleFlush();
  return (kBufferSize - g_used) / 2;
}

// Copies the `count` bytes at `from` to `to` with a carriage return before
// every line feed, a run between line feeds at a time; `from` may lie ahead
// of `to` in the same buffer. Returns the number of bytes written.
size_t ExpandLineFeeds(char* to, const char* from, size_t count) {
  size_t used = 0;
  while (count > 0) {
    const char* lineFeed = static_cast<const char*>(std::memchr(from, '\n', count));
    const size_t run = lineFeed ? static_cast<size_t>(lineFeed - from) : count;
    std::memmove(to + used, from, run);
    used += run;
    if (!lineFeed)
      break;
    to[used++] = '\r';
    to[used++] = '\n';
    from += run + 1;
    count -= run + 1;
  }
  return used;
}

// Appends `count` bytes, with the carriage return that a text stream puts
// before a line feed; the room for them has been made.
void PutBytes(const char* bytes, size_t count) {
  if (count <= kShortPiece) {  // a few bytes go faster one by one than through calls
    char* out = g_buffer + g_used;
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == '\n')
        *out++ = '\r';
      *out++ = bytes[i];
    }
    g_used = static_cast<size_t>(out - g_buffer);
    return;
  }
  if (std::memchr(bytes, '\n', count) == nullptr) {
    std::memcpy(g_buffer + g_used, bytes, count);
    g_used += count;
    return;
  }
  g_used += ExpandLineFeeds(g_buffer + g_used, bytes, count);
}

inline char UnitByte(char16_t unit) {
  return unit <= 0xFF ? static_cast<char>(unit) : '?';
}

// Writes each of the `count` units as its byte at `out` and tells whether a
// line feed was among them; eight units at a time where the processor can.
bool NarrowUnits(const char16_t* units, size_t count, char* out) {
  size_t i = 0;
  bool lineFeed = false;
#if defined(__SSE2__)
  const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i lineFeedUnit = _mm_set1_epi16(0x000A);
  const __m128i question = _mm_set1_epi16('?');
  const __m128i zero = _mm_setzero_si128();
  __m128i lineFeeds = zero;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i narrow = _mm_cmpeq_epi16(_mm_and_si128(v, highByte), zero);
    const __m128i bytes = _mm_or_si128(_mm_and_si128(narrow, v), _mm_andnot_si128(narrow, question));
    lineFeeds = _mm_or_si128(lineFeeds, _mm_cmpeq_epi16(v, lineFeedUnit));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(bytes, bytes));
  }
  lineFeed = _mm_movemask_epi8(lineFeeds) != 0;
#endif
  for (; i < count; ++i) {
    out[i] = UnitByte(units[i]);
    lineFeed |= units[i] == u'\n';
  }
  return lineFeed;
}

// The same for wide units, each as its byte. Only the unit U+000A gives a
// line feed, and only it becomes the byte 0A. The piece is converted as if
// it held none; a piece that holds one is moved to the upper half of its
// room and expanded from there, which never overtakes it.
void PutUnits(const char16_t* units, size_t count) {
  char* out = g_buffer + g_used;
  if (!NarrowUnits(units, count, out)) {
    g_used += count;
    return;
  }
  std::memcpy(out + count, out, count);
  g_used += ExpandLineFeeds(out, out + count, count);
}

}  // namespace

void ConsoleInit() {
  PrepareStandardOutput();
}

namespace {

// Puts the text in pieces that fit into the buffer, flushing between them.
template <class Unit, void (*Put)(const Unit*, size_t)>
void WriteInPieces(const Unit* text, size_t length) {
  while (length > 0) {
    size_t count = std::min(length, Room());
    Put(text, count);
    text += count;
    length -= count;
  }
}

}  // namespace

void ConsoleWrite(const char* text, size_t length) {
  WriteInPieces<char, PutBytes>(text, length);
}

void ConsoleWrite(const std::string& text) {
  ConsoleWrite(text.data(), text.size());
}

void ConsoleWrite(const char* text) {
  ConsoleWrite(text, std::strlen(text));
}

void ConsoleWriteWide(const char16_t* units, size_t length) {
  WriteInPieces<char16_t, PutUnits>(units, length);
}

void ConsoleWriteWide(const std::u16string& units) {
  ConsoleWriteWide(units.data(), units.size());
}

void ConsoleWriteWide(const char16_t* units) {
  ConsoleWriteWide(units, std::char_traits<char16_t>::length(units));
}

void ConsoleFlush() {
  if (g_used > 0)
    Emit(g_buffer, g_used);
  g_used = 0;
}

void ConsoleCaptureTo(std::string* capture) {
  ConsoleFlush();
  g_capture = capture;
}

void ConsoleSendTo(void (*sink)(const char* bytes, size_t length)) {
  ConsoleFlush();
  g_sink = sink;
}
