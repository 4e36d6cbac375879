// The host check: files hold 16-bit units low byte first, and the tools read
// them into memory and write them out as they are, so the host must be
// little-endian. Included by every file that relies on it.
#pragma once

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#error "little-endian hosts only"
#endif
