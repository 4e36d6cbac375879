// Conversions between the texts of source files (16-bit units, identifiers
// as bytes) and UTF-8: for translation files and for terminals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the UTF-8 of character `c` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the UTF-8 character at `at` of `utf8` into `c` and moves `at` past
// it; false for a malformed sequence (also overlong forms, encoded surrogates
// and values above U+10FFFF), with `at` where it was.
bool DecodeUtf8(std::string_view utf8, size_t& at, char32_t& c);

// The character at `at` of `units` and the units it takes: a surrogate pair,
// one unit, or an unpaired surrogate (given as U+FFFD with `paired` false).
char32_t CharacterAt(std::u16string_view units, size_t at, size_t& length, bool& paired);

// Where `units` stops being text that UTF-8 can hold: the index of its first
// unpaired surrogate, or npos.
size_t FindUnpairedSurrogate(std::u16string_view units);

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
