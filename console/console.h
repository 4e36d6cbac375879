// Console text: every byte for standard output goes through here, so the
// text-stream rule (a carriage return before every line feed) holds on every platform.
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

// Hands the buffered bytes on; failures of the output are not reported.
void ConsoleFlush();

// Tests: while `capture` is set, the bytes go to it instead of standard output.
void ConsoleCaptureTo(std::string* capture);

// While `sink` is set, the bytes go to it instead of standard output, a block
// at a time as the writer hands them on: for a program that writes standard
// output on a thread of its own.
void ConsoleSendTo(void (*sink)(const char* bytes, size_t length));
