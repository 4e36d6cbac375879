// The platform side of the text block: how its memory is to be backed.
#pragma once

#include <cstddef>

// Asks for the pages of the `bytes` at `start`, about to be filled by one
// read, to come in large pages where the platform offers them, so that the
// read takes a few page faults instead of one per 4 KiB. A hint only.
void AdviseLargePages(void* start, size_t bytes);
