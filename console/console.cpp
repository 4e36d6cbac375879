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
char g_buffer[kBufferSize];
size_t g_used = 0;
std::string* g_capture = nullptr;

void Emit(const char* bytes, size_t length) {
  if (g_capture) {
    g_capture->append(bytes, length);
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

// Appends `count` bytes, with the carriage return that a text stream puts
// before a line feed; the room for them has been made.
void PutBytes(const char* bytes, size_t count) {
  if (std::memchr(bytes, '\n', count) == nullptr) {
    std::memcpy(g_buffer + g_used, bytes, count);
    g_used += count;
    return;
  }
  // The carriage return is always stored and kept only before a line feed.
  char* out = g_buffer + g_used;
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    out[used] = '\r';
    used += bytes[i] == '\n';
    out[used++] = bytes[i];
  }
  g_used += used;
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
// line feed. The first pass converts the piece as if it held none; a piece
// that holds one is done again.
void PutUnits(const char16_t* units, size_t count) {
  char* out = g_buffer + g_used;
  if (!NarrowUnits(units, count, out)) {
    g_used += count;
    return;
  }
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    char byte = UnitByte(units[i]);
    out[used] = '\r';
    used += byte == '\n';
    out[used++] = byte;
  }
  g_used += used;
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
