// Texts in the character sets that translation files declare (a PO file in
// its header's charset, an XML document in its declaration's encoding),
// turned into the UTF-8 that everything else works on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class Charset {
  kUtf8,    // UTF-8, utf8: checked, not converted
  kAscii,   // US-ASCII, ASCII, ANSI_X3.4-1968
  kLatin1,  // ISO-8859-1, latin1, ISO_8859-1, l1, CP819: one byte per character
  kOther,   // every other name, for iconv
};

// What the declared name `name` stands for, letter case ignored.
Charset CharsetOfName(std::string_view name);

// `text`, in the character set named `name`, as UTF-8 in `utf8`. False when
// `text` holds bytes that are no text in that set (`bad` is the offset of
// the first one) or the set is not known here (`bad` is npos).
bool ConvertToUtf8(const std::string& name, std::string_view text, std::string& utf8, size_t& bad);
