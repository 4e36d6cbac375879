// Source files saved in another encoding than UTF-16LE, told by their bytes.
#pragma once

#include <cstddef>
#include <string_view>

// The byte-order marks: FF FE begins every source file (UTF-16LE), and the
// others tell a file saved in another encoding.
constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::string_view kUtf16BeMark("\xFE\xFF", 2);
constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);

enum class WrongEncoding { kNone, kUtf8, kUtf16Be };

// What a source file that gave `entryCount` entries looks like, when it is
// text in the wrong encoding: it gave no entry, and it starts with the UTF-8
// mark EF BB BF or the UTF-16BE mark FE FF, or it has no FF FE mark and holds
// STR_ as 8-bit text or as big-endian 16-bit units. Every file that gives an
// entry, and every file with the mark FF FE, is kNone. `head` is the file's
// first two bytes (fewer in a shorter file), `text` the bytes after them.
WrongEncoding DetectWrongEncoding(std::string_view head, std::string_view text,
                                  size_t entryCount);

// "UTF-8", "UTF-16BE".
const char* EncodingName(WrongEncoding encoding);
