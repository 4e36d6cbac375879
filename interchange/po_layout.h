// Where the parts of a PO file stand in its bytes. gettext's library parses
// the file but tells only the lines of its errors; this finds the places of
// the messages and of the header's fields, and what the library would cut
// short without a word (a NUL).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct PoMessageStart {
  size_t offset = 0;  // its msgctxt keyword, else its msgid keyword
  std::string key;    // its msgctxt (or none) and msgid as written, to find a repeated message
};

// One string of the file as written between its quotes, and where that is.
struct PoString {
  size_t offset = 0;  // of the first byte after the opening quote
  std::string_view raw;
};

struct PoLayout {
  // In file order, the header among them; obsolete messages ("#~") are not counted.
  std::vector<PoMessageStart> messages;
  // The strings of the header's msgstr (the first message, when its msgid is
  // empty and it has no msgctxt); empty without a header.
  std::vector<PoString> headerStrings;
  // The first NUL byte of the file, or the first escape in a string that
  // makes one ("\0", "\x00"): the library ends a string there. npos: none.
  size_t nulOffset = std::string::npos;
  bool nulIsEscape = false;
};

void LayOutPo(std::string_view bytes, PoLayout& layout);

// The byte offset where the header field `name` ("Language") starts in the
// header's strings: at the start of the header or after a "\n" escape. npos
// when the header has no such field.
size_t HeaderFieldOffset(const PoLayout& layout, std::string_view name);

// The index in `layout.messages` of the message that the byte offset `at`
// falls in (the last one starting at or before it); npos before the first.
size_t MessageAt(const PoLayout& layout, size_t at);
