// What the machine gives one run: the processors it may use and the memory
// that is free for it.
#pragma once

#include <cstddef>
#include <cstdint>

// The processors this process may run on (a processor set chosen with
// taskset or start /affinity counts, not every processor the machine has),
// at least 1.
size_t UsableCores();

// Bytes of physical memory that can be had now without pushing other
// programs out (free memory and the caches the system would give up), or 0
// when the system does not say.
uint64_t AvailableMemory();
