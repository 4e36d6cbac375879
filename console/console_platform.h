// The platform side of the console: standard output as a raw byte sink.
#pragma once

#include <cstddef>

// Switches standard output to binary mode and keeps a closed pipe from ending the run.
void PrepareStandardOutput();

// Writes bytes to standard output as they are; failures are ignored.
void WriteStandardOutput(const char* bytes, size_t length);
