// Helpers shared by the fuzz targets: the text of a source file made from the
// fuzzer's bytes, and a check that stops the run when it fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/entry.h"

// Ends the run with `what` on standard error when `condition` is false, so
// that libFuzzer keeps the input as a crash.
void Check(bool condition, const char* what);

// Sends the console to a sink that is emptied on every call, so the warnings
// of a run neither fill standard output nor grow without bound.
void QuietConsole();

// The block that LoadSourceFile reads from a file holding `data`: the whole
// units after the first two bytes and a zero unit, in a heap block of exactly
// that size, so that the address sanitizer sees a read of even one unit past it.
TextBlock TextFromBytes(const uint8_t* data, size_t size);
