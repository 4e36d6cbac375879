// The binary string table: "FCOL", the count, an offset table, the keys, a
// filler byte when the keys end at an odd offset, and the values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "table/echo.h"
#include "table/entry.h"

// Offsets are signed 32-bit file positions, so a table stays below this size.
const uint64_t kStringTableSizeLimit = uint64_t(1) << 31;

// Number of bytes of the table that holds `aEntries`.
uint64_t StringTableSize(const EntryList& aEntries);

// Writes the table's bytes to `out`, from its current position on, through
// small reused buffers placed by position. False when the stream reports an
// error or the table would reach kStringTableSizeLimit.
bool WriteStringTableTo(FILE* out, const EntryList& aEntries);

// The same bytes in memory, for a caller that compares tables.
void StringTableBytes(const EntryList& aEntries, std::string& bytes);

// Writes TableFileName(`sourceName`) in the current directory.
// The table goes to a temporary file beside it that gets all its room on
// disk first and replaces the target only once it is complete and on disk;
// on any failure the temporary file is removed, an older table stays as it
// was, and the result is false with the reason (the system's text where the
// system refused) in `error`. When the disk has too little room, `roomWait`
// (if given) is called, and when it returns true (it waited for a better
// moment) the room is asked for once more.
bool WriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                      std::string& error, const std::function<bool()>& roomWait = nullptr);

// The same, echoing every entry on the console (as EchoEntries does) in the
// one pass that writes the table. The echo is complete also when the table
// cannot be written.
bool EchoAndWriteStringTable(const std::string& sourceName, const EntryList& aEntries,
                             std::string& error);

// The same, taking the list over: it is released as soon as the table's
// bytes are written, before the commit waits for them to be on disk. With
// `held` the echo goes there instead of to the console.
bool EchoAndWriteStringTable(const std::string& sourceName, EntryList&& aEntries,
                             std::string& error, HeldEcho* held = nullptr,
                             const std::function<bool()>& roomWait = nullptr);
