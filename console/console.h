// Console text: every byte for standard output goes through here, so the
// text-stream rule (a carriage return before every line feed) holds on every
// platform. Standard output takes one writer at a time; a thread whose text
// must wait for its turn holds it back (ConsoleHold) and hands the bytes to
// the writer later (ConsoleWriteHeld).
#pragma once

#include <cstddef>
#include <string>

// Prepares standard output for raw bytes (binary mode, a large buffer) and
// makes the process outlive a closed pipe. Call once at start-up.
void ConsoleInit();

// Narrow text: every byte as it is, a 0D added before every 0A.
void ConsoleWrite(const char* text, size_t length);
void ConsoleWrite(const std::string& text);
void ConsoleWrite(const char* text);  // zero-terminated

// Wide text, unit by unit: U+0000..U+00FF as the byte of the same value,
// any higher unit as '?', and a 0D added before every line feed.
void ConsoleWriteWide(const char16_t* units, size_t length);
void ConsoleWriteWide(const std::u16string& units);
void ConsoleWriteWide(const char16_t* units);  // zero-terminated

// Bytes that a hold gathered, which have been through the rules already:
// written as they are, after the text written before them.
void ConsoleWriteHeld(const std::string& bytes);

// Hands the buffered bytes on (to standard output, or to the text of this
// thread's hold); failures of the output are not reported.
void ConsoleFlush();

struct ConsoleSink;

// While it lives, this thread's console text goes into `held`, as the bytes
// that standard output would get, instead of to standard output; the bytes
// are all in `held` after a ConsoleFlush on this thread and when the hold
// ends. Holds nest: the innermost one takes the text. Other threads are not
// affected.
class ConsoleHold {
 public:
  explicit ConsoleHold(std::string& held);
  ~ConsoleHold();
  ConsoleHold(const ConsoleHold&) = delete;
  ConsoleHold& operator=(const ConsoleHold&) = delete;

 private:
  ConsoleSink* sink_;
  ConsoleSink* outer_;
};

// Tests: while `capture` is set, the bytes go to it instead of standard output.
void ConsoleCaptureTo(std::string* capture);

// While `sink` is set, the bytes go to it instead of standard output, a block
// at a time as the writer hands them on: for a program that writes standard
// output on a thread of its own.
void ConsoleSendTo(void (*sink)(const char* bytes, size_t length));
