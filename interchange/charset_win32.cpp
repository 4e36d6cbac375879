// SystemConvertToUtf8 on Windows: the system's code pages, named as the
// translation files name their sets.
#include "interchange/charset.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "base/key_fold.h"

namespace {

// Turns text of a named character set into UTF-8 by way of UTF-16. The folded name gives a code
// page number, then one system call decodes the bytes and another encodes the units, each run once
// to measure and once to fill a buffer of that size. A name without a valid code page ends in
// false with `bad` at npos; bytes that do not decode end in false with `bad` at 0.
struct NamedCodePage {
  const char* name;  // folded
  UINT codePage;
};

const NamedCodePage kCodePages[] = {
    {"iso-8859-2", 28592},  {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},  {"iso-8859-9", 28599},  {"iso-8859-13", 28603},
    {"iso-8859-15", 28605}, {"koi8-r", 20866},      {"koi8-u", 21866},
    {"shift_jis", 932},     {"sjis", 932},          {"euc-jp", 20932},
    {"gbk", 936},           {"gb2312", 936},        {"gb18030", 54936},
    {"big5", 950},          {"euc-kr", 949},
};

// The code page of a set's name: the table, then "windows-1252" and "cp1252".
UINT CodePageOf(const std::string& name) {
  const std::string folded = FoldKey(name);
  for (const NamedCodePage& page : kCodePages)
    if (folded == page.name)
      return page.codePage;
  for (const char* prefix : {"windows-", "cp"}) {
    if (StartsWithFolded(folded, prefix)) {
      char* end = nullptr;
      // The digits after the prefix are the code page: "windows-1252" gives 1252. A bare "cp"
      // gives 0 and "cp1252x" stops at the x, so both are refused.
      const unsigned long number = std::strtoul(folded.c_str() + std::strlen(prefix), &end, 10);
      if (end && *end == '\0' && number > 0 && number < 65536)
        return static_cast<UINT>(number);
    }
  }
  return 0;
}

}  // namespace

bool SystemConvertToUtf8(const std::string& name, std::string_view text, std::string& utf8,
                         size_t& bad) {
  utf8.clear();
  bad = std::string_view::npos;
  const UINT codePage = CodePageOf(name);
  if (codePage == 0 || !IsValidCodePage(codePage))
    return false;
  // An empty text has to leave here, since MultiByteToWideChar returns 0 for a length of 0, which
  // below counts as a failure.
  if (text.empty())
    return true;
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide <= 0) {
    bad = 0;  // the system does not tell where
    return false;
  }
  std::wstring units(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, &units[0], wide);
  // With explicit lengths neither call counts a terminator, so `utf8` ends with the text's last
  // byte.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return true;
}
