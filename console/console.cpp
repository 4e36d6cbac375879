// The one console writer: applies the text-stream rule and buffers the bytes
// for standard output in a large block.
#include "console/console.h"

#include <cstring>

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

// Appends one byte, with the carriage return that a text stream puts before a line feed.
inline void Put(char byte) {
  if (g_used + 2 > kBufferSize)
    ConsoleFlush();
  if (byte == '\n')
    g_buffer[g_used++] = '\r';
  g_buffer[g_used++] = byte;
}

}  // namespace

void ConsoleInit() {
  PrepareStandardOutput();
}

void ConsoleWrite(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    Put(text[i]);
}

void ConsoleWrite(const std::string& text) {
  ConsoleWrite(text.data(), text.size());
}

void ConsoleWrite(const char* text) {
  ConsoleWrite(text, std::strlen(text));
}

void ConsoleWriteWide(const char16_t* units, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = units[i];
    Put(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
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
