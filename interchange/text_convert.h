// The checks of what XML can hold in the texts of source files, on top of the
// conversions to and from UTF-8 (source/utf8.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "source/utf8.h"

// Where `units` holds a character that XML 1.0 cannot hold in any form (a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF or an unpaired surrogate), or npos.
size_t FindNonXmlUnit(std::u16string_view units);

// The same for an identifier's bytes, read as the characters U+0000 to U+00FF.
size_t FindNonXmlByte(std::string_view bytes);

// `units` with every character that XML cannot hold replaced by U+FFFD, as UTF-8.
std::string XmlSafeUtf8OfUnits(std::u16string_view units);
