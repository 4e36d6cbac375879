// Opening and loading one source string file: 16-bit little-endian text after
// two skipped bytes (the byte-order mark).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "table/entry.h"

// Reads the whole text of `stream` (opened by OpenRegularFile) with one read into a block that is not
// zero-filled first, and closes the stream. The block receives the
// floor((size - 2) / 2) units after the first two bytes and a zero unit after
// them; a file shorter than two bytes is an empty text. False, with an empty
// block, when the size cannot be had, the text would not fit in a block, or
// the read fails or comes up short (a file cut while it is read).
bool LoadSourceFile(FILE* stream, TextBlock& text);

// The same, and the file's first two bytes (fewer in a shorter file) into
// `head`, for the test of the byte-order mark.
bool LoadSourceFile(FILE* stream, TextBlock& text, std::string& head);

// The text that LoadSourceFile gives for a file of these bytes, for a caller
// that holds the file's bytes already. False, with an empty block, when the
// text would not fit in a block.
bool SourceTextOfBytes(std::string_view bytes, TextBlock& text);
