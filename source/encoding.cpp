// DetectWrongEncoding: the byte-order marks first, then the identifier mark
// in the other encodings, searched in the text and across the two bytes
// before it.
#include "source/encoding.h"

#include <string>

namespace {

constexpr std::string_view kNarrowMark("STR_", 4);
constexpr std::string_view kBigEndianMark("\0S\0T\0R\0_", 8);

// "STR_" as big-endian units at an even offset of `bytes`, as the units of a
// text that starts at an even offset of the file stand.
bool HoldsAligned(std::string_view bytes) {
  for (size_t at = bytes.find(kBigEndianMark); at != std::string_view::npos;
       at = bytes.find(kBigEndianMark, at + 1))
    if (at % 2 == 0)
      return true;
  return false;
}

}  // namespace

WrongEncoding DetectWrongEncoding(std::string_view head, std::string_view text,
                                  size_t entryCount) {
  if (entryCount > 0 || head == kUtf16LeMark)
    return WrongEncoding::kNone;
  // The first bytes of the file, where a mark stands and a mark may straddle `head`.
  const std::string start = std::string(head) + std::string(text.substr(0, 7));
  if (start.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0)
    return WrongEncoding::kUtf8;
  if (head == kUtf16BeMark || HoldsAligned(start) || HoldsAligned(text))
    return WrongEncoding::kUtf16Be;
  if (start.find(kNarrowMark) != std::string::npos ||
      text.find(kNarrowMark) != std::string_view::npos)
    return WrongEncoding::kUtf8;
  return WrongEncoding::kNone;
}

const char* EncodingName(WrongEncoding encoding) {
  return encoding == WrongEncoding::kUtf16Be ? "UTF-16BE" : "UTF-8";
}
