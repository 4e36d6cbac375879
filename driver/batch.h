// The batch on every core: the turns of several source files at once, as far
// as the cores and the memory allow, each file's console text printed when
// its turn comes, in the order of the listing, exactly as if the files had
// been taken one after another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "driver/buildstrings.h"
#include "table/echo.h"

// A file's place in a batch. A turn without one (nullptr) is on its own:
// its text goes straight to the console.
struct BatchTurn;

// Takes every file of `FoundFiles` through its turn, several at once, and
// returns what became of each, in their order. The console text is that of
// the turns one after another; the first file's text is printed as it is
// made, a later file's when the files before it are out. Every table is
// closed when it returns.
std::vector<FileResult> ProcessSourceFiles(const std::vector<std::string>& FoundFiles);

// How many files a batch takes at once: no more than `files`, and no more
// than fit together in `memory` bytes (one always does).
struct BatchLimits {
  size_t files;
  uint64_t memory;
};

// The limits of this machine: its usable cores, and half the memory that is
// free for the taking.
BatchLimits MachineLimits();

// ProcessSourceFiles within `limits`.
std::vector<FileResult> ProcessSourceFiles(const std::vector<std::string>& FoundFiles,
                                           const BatchLimits& limits);

// One file's turn (as ProcessSourceFile), in `turn` when it is part of a batch.
FileResult TakeTurn(const std::string& name, const TurnHooks& hooks, BatchTurn* turn);

// What a turn calls at its steps; each does nothing for a turn on its own.
// Hands the text that the turn has written so far on to its place.
void PassOn(BatchTurn* turn);
// True when the turn may write its echo straight to the console now, as the
// turn being printed with all its earlier text out; it then owns the console
// until ReturnConsole. A turn on its own always may.
bool TakeConsole(BatchTurn* turn);
void ReturnConsole(BatchTurn* turn);
// Around the write of a turn's table. Once a table has found the disk too
// full, the batch writes its tables in the order of the listing, one at a
// time, as one file after another would: BeginTableWrite then waits for the
// turn's place.
void BeginTableWrite(BatchTurn* turn);
void EndTableWrite(BatchTurn* turn);
// For a table that found the disk too full: waits until every turn before
// it is out and no other table is being written, and returns true, so that
// it may ask for its room once more. False for a turn on its own.
bool WaitForRoom(BatchTurn* turn);

// True when the turn may make its echo now and hold it back: when the
// memory that takes, besides what the batch holds, stays within its bound.
bool MayHoldEcho(BatchTurn* turn);
// Hands the echo, made and held back, on to its place in the turn's text.
void HoldEcho(BatchTurn* turn, HeldEcho&& echo);
// Keeps the entries, whose echo comes next in the turn's text, until their
// echo lines are made: at once on this thread when the memory allows, else
// when the turn is printed, or before.
void HoldEcho(BatchTurn* turn, EntryList&& entries);
