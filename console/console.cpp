// The one console writer: applies the text-stream rule and buffers the bytes
// for standard output in a large block, a whole piece of text at a time. A
// thread that holds its text back writes the same bytes into a buffer of its
// own, which goes to the hold's text instead of standard output.
#include "console/console.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console_platform.h"

// Where console bytes gather before they go on: standard output's buffer, or
// a hold's, whose bytes go to its text.
struct ConsoleSink {
  char* buffer;
  size_t used;
  std::string* held;  // nullptr for standard output
};

namespace {

using Sink = ConsoleSink;

const size_t kBufferSize = 1 << 16;
const size_t kShortPiece = 8;

char g_outputBuffer[kBufferSize];
Sink g_output{g_outputBuffer, 0, nullptr};
std::string* g_capture = nullptr;
void (*g_sink)(const char*, size_t) = nullptr;

// This thread's innermost hold, or nullptr when its text goes to standard
// output. Only a plain pointer is thread-local: an object with a destructor
// there is destroyed when its thread ends, which the MinGW-w64 runtime does
// after it has freed the thread's storage.
thread_local Sink* t_hold = nullptr;

Sink& Current() {
  return t_hold ? *t_hold : g_output;
}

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

void Flush(Sink& sink) {
  if (sink.used == 0)
    return;
  if (sink.held)
    sink.held->append(sink.buffer, sink.used);
  else
    Emit(sink.buffer, sink.used);
  sink.used = 0;
}

// Makes room in the buffer and returns how many more bytes of text it takes
// with their added carriage returns, were every one a line feed.
size_t Room(Sink& sink) {
  if (kBufferSize - sink.used < 2)
    Flush(sink);
  return (kBufferSize - sink.used) / 2;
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
void PutBytes(Sink& sink, const char* bytes, size_t count) {
  if (count <= kShortPiece) {  // a few bytes go faster one by one than through calls
    char* out = sink.buffer + sink.used;
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == '\n')
        *out++ = '\r';
      *out++ = bytes[i];
    }
    sink.used = static_cast<size_t>(out - sink.buffer);
    return;
  }
  if (std::memchr(bytes, '\n', count) == nullptr) {
    std::memcpy(sink.buffer + sink.used, bytes, count);
    sink.used += count;
    return;
  }
  sink.used += ExpandLineFeeds(sink.buffer + sink.used, bytes, count);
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
void PutUnits(Sink& sink, const char16_t* units, size_t count) {
  char* out = sink.buffer + sink.used;
  if (!NarrowUnits(units, count, out)) {
    sink.used += count;
    return;
  }
  std::memcpy(out + count, out, count);
  sink.used += ExpandLineFeeds(out, out + count, count);
}

}  // namespace

void ConsoleInit() {
  PrepareStandardOutput();
}

namespace {

// Puts the text in pieces that fit into the buffer, flushing between them.
template <class Unit, void (*Put)(Sink&, const Unit*, size_t)>
void WriteInPieces(const Unit* text, size_t length) {
  Sink& sink = Current();
  while (length > 0) {
    size_t count = std::min(length, Room(sink));
    Put(sink, text, count);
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

void ConsoleWriteHeld(const std::string& bytes) {
  Sink& sink = Current();
  if (bytes.size() <= kBufferSize - sink.used) {
    std::memcpy(sink.buffer + sink.used, bytes.data(), bytes.size());
    sink.used += bytes.size();
    return;
  }
  // Too large for the buffer: it goes on whole, after what is in the buffer.
  Flush(sink);
  if (sink.held)
    sink.held->append(bytes);
  else
    Emit(bytes.data(), bytes.size());
}

void ConsoleFlush() {
  Flush(Current());
}

void ConsoleCaptureTo(std::string* capture) {
  Flush(g_output);
  g_capture = capture;
}

void ConsoleSendTo(void (*sink)(const char* bytes, size_t length)) {
  Flush(g_output);
  g_sink = sink;
}

ConsoleHold::ConsoleHold(std::string& held) : outer_(t_hold) {
  sink_ = new Sink{new char[kBufferSize], 0, &held};
  t_hold = sink_;
}

ConsoleHold::~ConsoleHold() {
  Flush(*sink_);
  t_hold = outer_;
  delete[] sink_->buffer;
  delete sink_;
}
