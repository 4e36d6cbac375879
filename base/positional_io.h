// Reads and writes at a given place in an open file, which several threads
// may do at once on the same stream: each says where its bytes go, and none
// moves the stream's own position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// True when `stream` is a file of the system (not a stream in memory), on
// which ReadAt and WriteAt work.
bool HasPositionalAccess(FILE* stream);

// Reads `length` bytes from `offset` on into `bytes`. False when the read
// fails or the file ends first.
bool ReadAt(FILE* stream, uint64_t offset, void* bytes, size_t length);

// Writes `length` bytes at `offset`. False with errno set when a write fails.
bool WriteAt(FILE* stream, uint64_t offset, const void* bytes, size_t length);
