// AdviseLargePages on Windows: nothing to do; large pages need a privilege
// that a console tool does not have.
#include "source/text_memory.h"

void AdviseLargePages(void*, size_t) {}
