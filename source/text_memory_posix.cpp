// AdviseLargePages on POSIX: madvise(MADV_HUGEPAGE) where the system has it.
#include "source/text_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void AdviseLargePages(void* start, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0)
    return;
  // Only the whole pages inside the range.
  const uintptr_t mask = ~(uintptr_t(page) - 1);
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + uintptr_t(page) - 1) & mask;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & mask;
  if (end > begin)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}
