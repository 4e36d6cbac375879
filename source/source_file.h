// Opening and loading one source string file: 16-bit little-endian text after
// two skipped bytes (the byte-order mark).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Opens `name` for reading in binary mode, for regular files only: a directory,
// FIFO, socket, device or dangling link gives nullptr, and nothing blocks.
// Other programs stay free to read and write the file. On failure errno holds
// the reason (EISDIR for a directory), or 0 for a file of another kind.
FILE* OpenSourceFile(const std::string& name);

// Reads the whole text of `stream` in one read and closes the stream. The
// buffer receives the floor((size - 2) / 2) units after the first two bytes and
// a zero unit after them; a file shorter than two bytes is an empty text.
// False when the size cannot be had or the read fails or comes up short.
bool LoadSourceFile(FILE* stream, std::vector<char16_t>& text);
