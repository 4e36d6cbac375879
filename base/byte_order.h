// Byte order: numbers as the files and the window messages hold them,
// little-endian, low byte first, and the host check for code that copies
// 16-bit units from bytes as they are.
#pragma once

// Files hold 16-bit units low byte first, and the tools read them into memory
// and write them out as they are, so the host must be little-endian.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#error "little-endian hosts only"
#endif

#include <cstdint>
#include <string>
#include <string_view>

inline uint16_t GetUint16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline void PutUint32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void PutUint64(unsigned char* at, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t GetUint32(const unsigned char* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline uint64_t GetUint64(const unsigned char* at) {
  return uint64_t(GetUint32(at)) | uint64_t(GetUint32(at + 4)) << 32;
}

// Appends the four bytes of `value`.
inline void AppendUint32(std::string& bytes, uint32_t value) {
  unsigned char four[4];
  PutUint32(four, value);
  bytes.append(reinterpret_cast<const char*>(four), 4);
}

// Appends the two bytes of `value`.
inline void AppendUint16(std::string& bytes, uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

// Appends each unit of `units` as two bytes.
inline void AppendUnits(std::string& bytes, std::u16string_view units) {
  for (char16_t unit : units)
    AppendUint16(bytes, unit);
}
