// CharsetOfName and ConvertToUtf8: the sets that need no converter done
// here, every other one by iconv.
#include "interchange/charset.h"

#include <iconv.h>

#include "base/key_fold.h"
#include "source/utf8.h"

namespace {

bool OneOf(const std::string& folded, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (folded == name)
      return true;
  return false;
}

// The offset of the first byte that does not start a whole UTF-8 character, or npos.
size_t FindNonUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t c;
    if (!DecodeUtf8(text, at, c))
      return at;
  }
  return std::string_view::npos;
}

// `text` in the set `name` as UTF-8, by iconv (the C library's on POSIX,
// the one built for Windows there).
bool ConvertByIconv(const std::string& name, std::string_view text, std::string& utf8,
                         size_t& bad) {
  utf8.clear();
  bad = std::string_view::npos;
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1))
    return false;
  // Every character of every set fits in four UTF-8 bytes per input byte.
  utf8.resize(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());  // iconv's signature; it does not write there
  size_t inLeft = text.size();
  char* out = &utf8[0];
  size_t outLeft = utf8.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
      continue;
    // EILSEQ: no character of the set; EINVAL: a character cut off by the end.
    ok = false;
    bad = static_cast<size_t>(in - text.data());
    break;
  }
  if (ok && iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
    ok = false;
    bad = text.size();
  }
  iconv_close(converter);
  utf8.resize(ok ? utf8.size() - outLeft : 0);
  return ok;
}

}  // namespace

Charset CharsetOfName(std::string_view name) {
  const std::string folded = FoldKey(name);
  if (OneOf(folded, {"utf-8", "utf8"}))
    return Charset::kUtf8;
  if (OneOf(folded, {"us-ascii", "ascii", "ansi_x3.4-1968", "us"}))
    return Charset::kAscii;
  if (OneOf(folded, {"iso-8859-1", "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "latin1",
                     "latin-1", "l1", "cp819", "ibm819", "iso-ir-100"}))
    return Charset::kLatin1;
  return Charset::kOther;
}

bool ConvertToUtf8(const std::string& name, std::string_view text, std::string& utf8, size_t& bad) {
  utf8.clear();
  bad = std::string_view::npos;
  switch (CharsetOfName(name)) {
    case Charset::kUtf8:
      bad = FindNonUtf8(text);
      if (bad != std::string_view::npos)
        return false;
      utf8.assign(text);
      return true;
    case Charset::kAscii:
      for (size_t at = 0; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
          bad = at;
          return false;
        }
      }
      utf8.assign(text);
      return true;
    case Charset::kLatin1:
      utf8 = Utf8OfBytes(text);
      return true;
    case Charset::kOther:
      break;
  }
  return ConvertByIconv(name, text, utf8, bad);
}
