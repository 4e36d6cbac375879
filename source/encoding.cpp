// DetectWrongEncoding: the byte-order marks first, then the identifier mark
// in the other encodings.
#include "source/encoding.h"

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// "STR_" as big-endian units, at an even offset as text from the file's start is.
bool HoldsBigEndianMark(std::string_view bytes) {
  static constexpr std::string_view kMark("\0S\0T\0R\0_", 8);
  for (size_t at = bytes.find(kMark); at != std::string_view::npos; at = bytes.find(kMark, at + 1))
    if (at % 2 == 0)
      return true;
  return false;
}

}  // namespace

WrongEncoding DetectWrongEncoding(std::string_view bytes, size_t entryCount) {
  if (entryCount > 0 || StartsWith(bytes, "\xFF\xFE"))
    return WrongEncoding::kNone;
  if (StartsWith(bytes, "\xEF\xBB\xBF"))
    return WrongEncoding::kUtf8;
  if (StartsWith(bytes, "\xFE\xFF") || HoldsBigEndianMark(bytes))
    return WrongEncoding::kUtf16Be;
  if (bytes.find("STR_") != std::string_view::npos)
    return WrongEncoding::kUtf8;
  return WrongEncoding::kNone;
}

const char* EncodingName(WrongEncoding encoding) {
  return encoding == WrongEncoding::kUtf16Be ? "UTF-16BE" : "UTF-8";
}
