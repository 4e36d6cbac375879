// UTF-8 of 16-bit text and of identifier bytes, and back: the one home of
// these conversions for the programs that speak UTF-8.
#include "source/utf8.h"

namespace {

// Converts between 16-bit text, identifier bytes and UTF-8 by way of single code points.
// CharacterAt takes one character off 16-bit text and AppendUtf8 writes it as UTF-8; DecodeUtf8
// takes one off UTF-8 for UnitsOfUtf8 and BytesOfUtf8, which go the other way. CharacterAt gives
// the length of what it took and DecodeUtf8 moves the index itself, so the loops step by whole
// characters. Nothing is kept between calls.
bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}


}  // namespace

// Needs `at` below the size of `utf8`, since the lead byte is read without a check. After a
// failure `c` may hold the bits gathered so far, so use it only when the result is true.
bool DecodeUtf8(std::string_view utf8, size_t& at, char32_t& c) {
  const unsigned char lead = static_cast<unsigned char>(utf8[at]);
  size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    c = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return false;
  }
  if (utf8.size() - at < length)
    return false;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(utf8[at + i]);
    if ((next & 0xC0) != 0x80)
      return false;
    // Six bits come in per byte: E2 82 AC starts with c = 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // `minimum` catches characters spelled longer than needed: C0 80 decodes to 0, which is below
  // 0x80.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return false;
  at += length;
  return true;
}

// Does not check `c`: a surrogate would come out as three bytes that DecodeUtf8 refuses.
// CharacterAt replaces unpaired ones before they get here.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at `at` and the units it takes: a pair, one unit, or an
// unpaired surrogate (given as U+FFFD with `paired` false).
char32_t CharacterAt(std::u16string_view units, size_t at, size_t& length, bool& paired) {
  char16_t unit = units[at];
  length = 1;
  paired = true;
  if (IsHighSurrogate(unit) && at + 1 < units.size() && IsLowSurrogate(units[at + 1])) {
    length = 2;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[at + 1]) - 0xDC00);
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
    paired = false;
    return 0xFFFD;
  }
  return unit;
}

// Tests `paired` and not the character, because U+FFFD may also stand in the text as itself.
size_t FindUnpairedSurrogate(std::u16string_view units) {
  for (size_t at = 0; at < units.size();) {
    size_t length;
    bool paired;
    CharacterAt(units, at, length, paired);
    if (!paired)
      return at;
    at += length;
  }
  return std::u16string_view::npos;
}

std::string Utf8OfUnits(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() + units.size() / 2);
  for (size_t at = 0; at < units.size();) {
    size_t length;
    bool paired;
    AppendUtf8(out, CharacterAt(units, at, length, paired));
    at += length;
  }
  return out;
}

std::string Utf8OfBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Without the cast, a byte such as 0xE9 would be sign-extended where char is signed and leave
  // the character range.
  for (char byte : bytes)
    AppendUtf8(out, static_cast<unsigned char>(byte));
  return out;
}

// On failure `units` keeps what was decoded before the malformed sequence.
bool UnitsOfUtf8(std::string_view utf8, std::u16string& units) {
  units.clear();
  units.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t c;
    if (!DecodeUtf8(utf8, at, c))
      return false;
    if (c >= 0x10000) {
      // The reverse of CharacterAt: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and
      // 0x200, so D83D DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return true;
}

bool BytesOfUtf8(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t c;
    if (!DecodeUtf8(utf8, at, c) || c > 0xFF)
      return false;
    bytes += static_cast<char>(c);
  }
  return true;
}
