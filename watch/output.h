// The watch's standard output, written by a thread of its own: the console's
// bytes are gathered in memory and handed to that thread, so that a reader
// who stops reading holds up neither a table write nor the end of the watch.
#pragma once

#include <cstddef>
#include <string>

// From now on the console's bytes are gathered for the writer thread, which
// starts. Call once, from the thread that writes the console.
void StartOutput();

// Hands what the console gathered since the last hand-over to the writer.
// (Once they fill a block of 64 KiB, gathered bytes go to it anyway.)
void HandOverConsole();

// Drops what the console gathered since the last hand-over, when that is
// less than a block.
void DropConsole();

// One line of the watch's own, from any thread, with the console's line end;
// it follows what has been handed over.
void WriteLineSoon(const std::string& line);

// The bytes handed to the writer and not yet written.
size_t OutputWaiting();

// Hands the console's bytes over and waits until everything is written, or
// until no byte has gone out for `milliseconds`. True when all is written.
bool FinishOutput(int milliseconds);
