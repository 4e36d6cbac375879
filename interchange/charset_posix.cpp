// SystemConvertToUtf8 on POSIX: iconv(3), whose sets are the C library's.
#include "interchange/charset.h"

#include <errno.h>
#include <iconv.h>

bool SystemConvertToUtf8(const std::string& name, std::string_view text, std::string& utf8,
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
