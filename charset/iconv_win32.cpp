// iconv on Windows: UTF-8, UTF-16 and ASCII converted here, every other
// character set through the system's code pages (MultiByteToWideChar and
// WideCharToMultiByte), one whole character at a time. Built without the C++
// runtime, so that C programs link it too.
#include "charset/iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <windows.h>

namespace {

// Converts text between character sets one whole character at a time, with a char32_t code point
// as the link between the source form and the target form. iconv_open resolves both names to an
// Encoding and keeps the two in a heap Converter, which iconv only reads and iconv_close frees.
// The loop in iconv decodes a character, encodes it into a small local buffer, and moves the
// caller's pointers only once both steps have worked and the output has room. Nothing is carried
// from one call to the next, so a caller can go on after an error from where the pointers stand.
enum class Form { kUtf8, kUtf16Le, kUtf16Be, kAscii, kSingleByte, kDoubleByte };

// A codePage of 0 marks a form that is converted here without the system's tables; FindEncoding
// tests for it.
struct Name {
  const char* name;  // in capitals, without punctuation
  Form form;
  UINT codePage;  // for the code-page forms
};

// The names a PO or XML file may give, and the Windows code page of each.
// Where Windows' table of a character set is a superset (GBK of GB2312,
// UHC of EUC-KR, CP874 of TIS-620), the superset is used; where it differs
// from the table that glibc has for the name, Windows' holds (SHIFT_JIS is
// CP932, whose 0x5C and 0x7E are '\' and '~', not U+00A5 and U+203E).
const Name kNames[] = {
    {"UTF8", Form::kUtf8, 0},
    {"UTF16LE", Form::kUtf16Le, 0},
    {"UTF16BE", Form::kUtf16Be, 0},
    {"ASCII", Form::kAscii, 0},
    {"USASCII", Form::kAscii, 0},
    {"ANSIX341968", Form::kAscii, 0},
    {"ISO646US", Form::kAscii, 0},
    {"ISO88591", Form::kSingleByte, 28591},
    {"LATIN1", Form::kSingleByte, 28591},
    {"ISO88592", Form::kSingleByte, 28592},
    {"LATIN2", Form::kSingleByte, 28592},
    {"ISO88593", Form::kSingleByte, 28593},
    {"ISO88594", Form::kSingleByte, 28594},
    {"ISO88595", Form::kSingleByte, 28595},
    {"ISO88596", Form::kSingleByte, 28596},
    {"ISO88597", Form::kSingleByte, 28597},
    {"ISO88598", Form::kSingleByte, 28598},
    {"ISO88599", Form::kSingleByte, 28599},
    {"LATIN5", Form::kSingleByte, 28599},
    {"ISO885913", Form::kSingleByte, 28603},
    {"ISO885915", Form::kSingleByte, 28605},
    {"LATIN9", Form::kSingleByte, 28605},
    {"KOI8R", Form::kSingleByte, 20866},
    {"KOI8U", Form::kSingleByte, 21866},
    {"CP437", Form::kSingleByte, 437},
    {"CP850", Form::kSingleByte, 850},
    {"CP866", Form::kSingleByte, 866},
    {"CP874", Form::kSingleByte, 874},
    {"TIS620", Form::kSingleByte, 874},
    {"CP1250", Form::kSingleByte, 1250},
    {"CP1251", Form::kSingleByte, 1251},
    {"CP1252", Form::kSingleByte, 1252},
    {"CP1253", Form::kSingleByte, 1253},
    {"CP1254", Form::kSingleByte, 1254},
    {"CP1255", Form::kSingleByte, 1255},
    {"CP1256", Form::kSingleByte, 1256},
    {"CP1257", Form::kSingleByte, 1257},
    {"CP1258", Form::kSingleByte, 1258},
    {"WINDOWS1250", Form::kSingleByte, 1250},
    {"WINDOWS1251", Form::kSingleByte, 1251},
    {"WINDOWS1252", Form::kSingleByte, 1252},
    {"WINDOWS1253", Form::kSingleByte, 1253},
    {"WINDOWS1254", Form::kSingleByte, 1254},
    {"WINDOWS1255", Form::kSingleByte, 1255},
    {"WINDOWS1256", Form::kSingleByte, 1256},
    {"WINDOWS1257", Form::kSingleByte, 1257},
    {"WINDOWS1258", Form::kSingleByte, 1258},
    {"CP932", Form::kDoubleByte, 932},
    {"SHIFTJIS", Form::kDoubleByte, 932},
    {"SJIS", Form::kDoubleByte, 932},
    {"CP936", Form::kDoubleByte, 936},
    {"GBK", Form::kDoubleByte, 936},
    {"GB2312", Form::kDoubleByte, 936},
    {"EUCCN", Form::kDoubleByte, 936},
    {"CP949", Form::kDoubleByte, 949},
    {"UHC", Form::kDoubleByte, 949},
    {"EUCKR", Form::kDoubleByte, 949},
    {"CP950", Form::kDoubleByte, 950},
    {"BIG5", Form::kDoubleByte, 950},
    {"JOHAB", Form::kDoubleByte, 1361},
    {"CP1361", Form::kDoubleByte, 1361},
};

// Lies above U+10FFFF, so it can't be mistaken for a decoded character.
const char32_t kNoChar = 0xFFFFFFFF;

// leadByte stays all false for a single-byte page, which lets Decode treat both code-page forms
// with the same lookup.
struct Encoding {
  Form form = Form::kAscii;
  UINT codePage = 0;
  bool leadByte[256] = {};  // kDoubleByte: the bytes that start a pair
};

// Allocated with malloc, so no constructor runs: iconv_open assigns both encodings, and fills
// byteChar only when the source is a code page.
struct Converter {
  Encoding from;
  Encoding to;
  // Single-byte characters of a code-page source: what each byte stands
  // for, or kNoChar when it is no character (or starts a pair).
  char32_t byteChar[256];
};

// Compares without copying: `at` moves on only for letters and digits. "iso-8859-1" against
// "ISO88591" skips both hyphens and ends with `at` at 8, on the terminator, so it matches.
bool SameName(const char* given, size_t length, const char* known) {
  size_t at = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = given[i];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      continue;  // '-', '_', '.', ' ' ... do not count
    // When `known` is used up, its terminator differs from any letter or digit, so the loop
    // returns here before it could read past the end.
    if (known[at] != c)
      return false;
    ++at;
  }
  // A given name that is only a prefix must fail: "CP125" against "CP1250" stops with `at` on the
  // last '0'.
  return known[at] == '\0';
}

// Fills `encoding` from what the system reports for the page. Fails when the page is not
// installed, or when its characters can take more than two bytes.
bool FormOfCodePage(UINT codePage, Encoding& encoding) {
  // UTF-8 as the process's code page must go to the converter here: Encode asks
  // WideCharToMultiByte for the used-default flag, and that call fails for CP_UTF8 when the flag
  // is requested.
  if (codePage == CP_UTF8) {
    encoding.form = Form::kUtf8;
    return true;
  }
  CPINFO info;
  if (!IsValidCodePage(codePage) || !GetCPInfo(codePage, &info))
    return false;
  encoding.codePage = codePage;
  if (info.MaxCharSize == 1) {
    encoding.form = Form::kSingleByte;
  } else if (info.MaxCharSize == 2) {
    encoding.form = Form::kDoubleByte;
    // LeadByte holds pairs of first and last byte, both inclusive, ended by a zero pair. For code
    // page 932 the pairs are 81-9F and E0-FC, so 0x81 and 0xFC are both marked.
    for (int range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range]; range += 2)
      for (unsigned byte = info.LeadByte[range]; byte <= info.LeadByte[range + 1]; ++byte)
        encoding.leadByte[byte] = true;
  } else {
    return false;
  }
  return true;
}

// Looks the name up in kNames, where the first match decides; the empty name takes the process's
// code page instead.
bool FindEncoding(const char* name, Encoding& encoding) {
  if (name[0] == '\0')
    return FormOfCodePage(GetACP(), encoding);
  size_t length = 0;
  while (name[length] != '\0') {
    if (name[length] == '/')
      return false;  // //TRANSLIT, //IGNORE: not done here
    ++length;
  }
  for (const Name& known : kNames) {
    if (!SameName(name, length, known.name))
      continue;
    if (known.codePage == 0) {
      encoding.form = known.form;
      return true;
    }
    // The system must agree with the table on the form, or the name counts as unsupported.
    return FormOfCodePage(known.codePage, encoding) && encoding.form == known.form;
  }
  return false;
}

// Wide characters of one code point: 1, or 2 for a surrogate pair.
int ToWide(char32_t c, wchar_t wide[2]) {
  if (c < 0x10000) {
    wide[0] = static_cast<wchar_t>(c);
    return 1;
  }
  // Leaves 20 bits, ten for each surrogate. U+1F600 becomes 0xF600: the upper bits 0x3D give
  // 0xD83D, the lower bits 0x200 give 0xDE00.
  c -= 0x10000;
  wide[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
  wide[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

// The code point that `count` wide characters make, or kNoChar.
char32_t FromWide(const wchar_t* wide, int count) {
  const char32_t first = static_cast<char16_t>(wide[0]);
  // A surrogate standing alone is not a character.
  if (count == 1)
    return first >= 0xD800 && first <= 0xDFFF ? kNoChar : first;
  const char32_t second = static_cast<char16_t>(wide[1]);
  if (count == 2 && first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF)
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  return kNoChar;
}

// The code point of `length` bytes in a code page, or kNoChar.
char32_t CodePageChar(UINT codePage, const unsigned char* bytes, int length) {
  wchar_t wide[4];
  // MB_ERR_INVALID_CHARS makes the call return 0 for bytes without a meaning; otherwise a
  // substitute character could pass as real text. Bytes that yield several wide characters other
  // than one surrogate pair end as kNoChar in FromWide.
  const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                        reinterpret_cast<const char*>(bytes), length, wide, 4);
  return count > 0 ? FromWide(wide, count) : kNoChar;
}

// iconv reports kInvalid as EILSEQ and kIncomplete as EINVAL, so a caller reading in blocks knows
// when to supply more bytes.
enum class Step { kChar, kInvalid, kIncomplete };

bool Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Needs at least one byte in `left`, which the loop in iconv ensures. The lead byte gives the
// length and the top bits, and each later byte adds six: E2 82 AC goes 0x2, 0x82, 0x20AC.
Step DecodeUtf8(const unsigned char* in, size_t left, char32_t& c, size_t& used) {
  const unsigned char lead = in[0];
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) {
    c = lead;
    used = 1;
    return Step::kChar;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;  // no overlong forms
    if (lead == 0xED)
      high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
    // and by F5 and above.
    return Step::kInvalid;
  }
  for (size_t i = 1; i < length; ++i) {
    // Checked byte by byte, not once before the loop, so that a bad byte already present is
    // reported as invalid: E2 41 is kInvalid, while E2 82 alone is kIncomplete.
    if (i >= left)
      return Step::kIncomplete;
    const unsigned char byte = in[i];
    if (!Continuation(byte) || (i == 1 && (byte < low || byte > high)))
      return Step::kInvalid;
    c = (c << 6) | (byte & 0x3F);
  }
  used = length;
  return Step::kChar;
}

Step DecodeUtf16(const unsigned char* in, size_t left, bool bigEndian, char32_t& c,
                 size_t& used) {
  if (left < 2)
    return Step::kIncomplete;
  auto unit = [&](size_t at) -> char32_t {
    return bigEndian ? (in[at] << 8) | in[at + 1] : in[at] | (in[at + 1] << 8);
  };
  const char32_t first = unit(0);
  // A low surrogate can't come first.
  if (first >= 0xDC00 && first <= 0xDFFF)
    return Step::kInvalid;
  if (first < 0xD800 || first > 0xDBFF) {
    c = first;
    used = 2;
    return Step::kChar;
  }
  if (left < 4)
    return Step::kIncomplete;
  const char32_t second = unit(2);
  if (second < 0xDC00 || second > 0xDFFF)
    return Step::kInvalid;
  // Undoes the split in ToWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  c = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  used = 4;
  return Step::kChar;
}

// Sets `c` and `used` for the character at `in`; both count only when the result is kChar. `left`
// must be at least 1, since the first byte is read unchecked.
Step Decode(const Converter& converter, const unsigned char* in, size_t left, char32_t& c,
            size_t& used) {
  const Encoding& from = converter.from;
  switch (from.form) {
    case Form::kUtf8:
      return DecodeUtf8(in, left, c, used);
    case Form::kUtf16Le:
    case Form::kUtf16Be:
      return DecodeUtf16(in, left, from.form == Form::kUtf16Be, c, used);
    case Form::kAscii:
      if (in[0] >= 0x80)
        return Step::kInvalid;
      c = in[0];
      used = 1;
      return Step::kChar;
    case Form::kSingleByte:
    case Form::kDoubleByte:
      // A byte that starts no pair is complete by itself and comes from the table that iconv_open
      // built; only pairs need a system call.
      if (!from.leadByte[in[0]]) {
        c = converter.byteChar[in[0]];
        used = 1;
        return c == kNoChar ? Step::kInvalid : Step::kChar;
      }
      if (left < 2)
        return Step::kIncomplete;
      c = CodePageChar(from.codePage, in, 2);
      used = 2;
      return c == kNoChar ? Step::kInvalid : Step::kChar;
  }
  return Step::kInvalid;
}

// Writes `c` in the target's form into `out` (room for 8 bytes); false when
// the target cannot hold it.
bool Encode(const Encoding& to, char32_t c, unsigned char* out, size_t& length) {
  switch (to.form) {
    case Form::kUtf8:
      if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        length = 1;
      } else if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 2;
      } else if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 3;
      } else {
        out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 4;
      }
      return true;
    case Form::kUtf16Le:
    case Form::kUtf16Be: {
      wchar_t wide[2];
      const int count = ToWide(c, wide);
      for (int i = 0; i < count; ++i) {
        const unsigned unit = static_cast<char16_t>(wide[i]);
        const unsigned char high = static_cast<unsigned char>(unit >> 8);
        const unsigned char low = static_cast<unsigned char>(unit & 0xFF);
        out[2 * i] = to.form == Form::kUtf16Be ? high : low;
        out[2 * i + 1] = to.form == Form::kUtf16Be ? low : high;
      }
      length = 2 * static_cast<size_t>(count);
      return true;
    }
    case Form::kAscii:
      if (c >= 0x80)
        return false;
      out[0] = static_cast<unsigned char>(c);
      length = 1;
      return true;
    case Form::kSingleByte:
    case Form::kDoubleByte: {
      wchar_t wide[2];
      const int count = ToWide(c, wide);
      BOOL usedDefault = FALSE;
      // WC_NO_BEST_FIT_CHARS stops the system from swapping in a lookalike, and usedDefault tells
      // when it wrote the page's default character instead. Either would change the text without
      // an error.
      const int written = WideCharToMultiByte(to.codePage, WC_NO_BEST_FIT_CHARS, wide, count,
                                              reinterpret_cast<char*>(out), 8, nullptr,
                                              &usedDefault);
      if (written <= 0 || usedDefault)
        return false;
      length = static_cast<size_t>(written);
      // Only a character that reads back as itself was held.
      return CodePageChar(to.codePage, out, written) == c;
    }
  }
  return false;
}

}  // namespace

// Both names are resolved before anything is allocated, so a failed lookup has nothing to free.
extern "C" iconv_t iconv_open(const char* tocode, const char* fromcode) {
  Encoding from, to;
  if (!tocode || !fromcode || !FindEncoding(fromcode, from) || !FindEncoding(tocode, to)) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  Converter* converter = static_cast<Converter*>(malloc(sizeof(Converter)));
  if (!converter) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  converter->from = from;
  converter->to = to;
  // Asks the system once for each byte value, so that iconv can convert single-byte characters by
  // table lookup. Lead bytes get kNoChar, as they mean nothing alone.
  if (from.form == Form::kSingleByte || from.form == Form::kDoubleByte) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const unsigned char one = static_cast<unsigned char>(byte);
      converter->byteChar[byte] = from.leadByte[byte] ? kNoChar : CodePageChar(from.codePage, &one, 1);
    }
  }
  return converter;
}

// Characters converted before an error stay in the output, and all four caller values already
// account for them.
extern "C" size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf,
                        size_t* outbytesleft) {
  if (cd == reinterpret_cast<iconv_t>(-1) || !cd) {
    errno = EBADF;
    return static_cast<size_t>(-1);
  }
  if (!inbuf || !*inbuf)
    return 0;  // every form here is stateless: nothing to reset or to write
  const Converter& converter = *static_cast<const Converter*>(cd);
  while (*inbytesleft > 0) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(*inbuf);
    char32_t c = 0;
    size_t used = 0;
    const Step step = Decode(converter, in, *inbytesleft, c, used);
    if (step != Step::kChar) {
      errno = step == Step::kIncomplete ? EINVAL : EILSEQ;
      return static_cast<size_t>(-1);
    }
    unsigned char encoded[8];
    size_t length = 0;
    // Encoding goes before the room check because the length is not known until then. A character
    // the target can't hold therefore gives EILSEQ even when the output is full.
    if (!Encode(converter.to, c, encoded, length)) {
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    // Nothing of the character has been written yet, so the caller can retry it with a new buffer.
    if (!outbuf || !*outbuf || !outbytesleft || *outbytesleft < length) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    for (size_t i = 0; i < length; ++i)
      (*outbuf)[i] = static_cast<char>(encoded[i]);
    *outbuf += length;
    *outbytesleft -= length;
    *inbuf += used;
    *inbytesleft -= used;
  }
  return 0;
}

// Releases the block from iconv_open; the handle must not be used afterwards. The failure value of
// iconv_open is refused with EBADF, not passed to free.
extern "C" int iconv_close(iconv_t cd) {
  if (cd == reinterpret_cast<iconv_t>(-1) || !cd) {
    errno = EBADF;
    return -1;
  }
  free(cd);
  return 0;
}
