// Conversions between the texts of source files (16-bit units, identifiers
// as bytes) and the UTF-8 of translation files, with the checks of what a
// format can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where `units` stops being text that UTF-8 can hold: the index of its first
// unpaired surrogate, or npos.
size_t FindUnpairedSurrogate(std::u16string_view units);

// Where `units` holds a character that XML 1.0 cannot hold in any form (a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF or an unpaired surrogate), or npos.
size_t FindNonXmlUnit(std::u16string_view units);

// The same for an identifier's bytes, read as the characters U+0000 to U+00FF.
size_t FindNonXmlByte(std::string_view bytes);

// UTF-8 of `units`; surrogate pairs become one character, an unpaired
// surrogate becomes U+FFFD.
std::string Utf8OfUnits(std::u16string_view units);

// UTF-8 of `bytes` read as the characters U+0000 to U+00FF.
std::string Utf8OfBytes(std::string_view bytes);

// The units of UTF-8 text, characters above U+FFFF as surrogate pairs. False
// for bytes that are not UTF-8 (also overlong forms and encoded surrogates).
bool UnitsOfUtf8(std::string_view utf8, std::u16string& units);

// The bytes of UTF-8 text whose characters are all U+0000 to U+00FF. False
// when it is not UTF-8 or holds a character above U+00FF.
bool BytesOfUtf8(std::string_view utf8, std::string& bytes);

// `units` with every character that XML cannot hold replaced by U+FFFD, as UTF-8.
std::string XmlSafeUtf8OfUnits(std::u16string_view units);
