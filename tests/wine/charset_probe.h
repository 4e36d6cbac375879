// One conversion through iconv and what came of it, in one line: the same
// code on both sides of the Wine suite, charsetprobe.exe on the iconv for
// Windows and the suite on this machine's.
#pragma once

#include <errno.h>
#include <iconv.h>

#include <cstdlib>
#include <string>

inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16));
  return bytes;
}

inline const char* ErrorName(int error) {
  switch (error) {
    case EILSEQ:
      return "EILSEQ";
    case EINVAL:
      return "EINVAL";
    case E2BIG:
      return "E2BIG";
    default:
      return "another error";
  }
}

// Converts the bytes `hex` from `from` to `to` in one call, with `room`
// bytes for the output: "OUTPUT-HEX, N of M bytes taken, done" (or the
// error), or "cannot open: ERROR".
inline std::string ProbeConversion(const std::string& from, const std::string& to,
                                   const std::string& hex, size_t room) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return std::string("cannot open: ") + ErrorName(errno) + "\n";
  std::string input = FromHex(hex);
  std::string output(room, '\0');
  char* in = &input[0];
  size_t inLeft = input.size();
  char* out = &output[0];
  size_t outLeft = output.size();
  const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
  const int error = errno;
  iconv_close(cd);
  output.resize(output.size() - outLeft);
  return Hex(output) + ", " + std::to_string(input.size() - inLeft) + " of " +
         std::to_string(input.size()) + " bytes taken, " +
         (result == static_cast<size_t>(-1) ? ErrorName(error) : "done") + "\n";
}
