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

enum class Reservation {
  kReserved,     // the file has all its room now
  kNoRoom,       // the disk (or the user's quota) has not that much room
  kNotOffered,   // the system or the file system reserves no room ahead
};

// Gives the new, empty file of `stream` its room on disk for `length`
// bytes before they are written, and that length, so that writing them
// cannot run out of room half way.
Reservation ReserveRoom(FILE* stream, uint64_t length);

// Asks the system to start putting the `length` bytes written at `offset`
// on disk now, without waiting for them, so that a later sync of the file
// has less left to do. A hint: nothing is reported, and where the system
// has no such call nothing happens.
void StartWriteBack(FILE* stream, uint64_t offset, uint64_t length);

// Asks the system to drop from its cache the pages of the regular file at
// `path`, which stays as it is on disk: for a file that is about to be
// replaced, whose cached pages would otherwise all be dropped at once when
// it is. A hint: nothing is reported, and where the system has no such call
// nothing happens.
void DropCachedPages(const char* path);
