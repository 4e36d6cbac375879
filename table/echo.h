// The console echo of a file's entries.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "table/entry.h"

// The echo line of one entry: the key, " == '", the value and "'".
void EchoEntry(const EntryList& list, const Entry& entry);

// An echo held back: its bytes as the console would get them, in pieces in
// their order, for ConsoleWriteHeld.
using HeldEcho = std::vector<std::string>;

// Writes one echo line per entry, in list order; a long list's lines are
// made on several cores and written in order. With `held`, the lines are
// appended there instead.
void EchoEntries(const EntryList& aEntries, HeldEcho* held = nullptr);

// Echoes the entries in chunks of `chunkEntries`, in list order, with other
// work on each chunk: work(c) before chunk c is echoed, and finish(c) just
// before its echo is written (either may be empty). With `together` the
// chunks are taken at once on the cores, at most `window` of them between
// their work and their finish: chunk c may keep what its work made for its
// finish in slot c % window. The lines are held back while they are made
// and written once the chunks before them are out (or, with `held`, appended
// there). Without `together` the chunks run one after another on the
// calling thread.
void EchoInChunks(const EntryList& aEntries, size_t chunkEntries, size_t window, bool together,
                  const std::function<void(size_t)>& work,
                  const std::function<void(size_t)>& finish, HeldEcho* held = nullptr);
