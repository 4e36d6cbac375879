// The iconv for Windows under Wine, held against this machine's iconv
// (glibc's): the same output, the same bytes taken and the same error for
// each conversion, as libgettextpo's lexer and the translators' programs use it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "wine/charset_probe.h"
#include "wine/wine_run.h"

namespace {

std::string EveryByte() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes += static_cast<char>(byte);
  return Hex(bytes);
}

TEST_F(WineTranslatorsTest, TheIconvForWindowsConvertsAsThisMachinesIconv) {
  struct Case {
    const char* from;
    const char* to;
    std::string hex;
    size_t room;
  };
  const size_t kPlenty = 1024;
  const std::vector<Case> cases = {
      // Latin-1, the other PO files' usual set, both ways.
      {"ISO-8859-1", "UTF-8", EveryByte(), kPlenty},
      {"UTF-8", "ISO-8859-1", "41C3A9C3BF42", kPlenty},
      {"UTF-8", "ISO-8859-1", "41E282AC42", kPlenty},  // € is not in Latin-1
      {"latin1", "utf8", "E9", kPlenty},
      {"iso_8859-1", "UTF-8", "E9", kPlenty},
      // UTF-8 read strictly: incomplete at the end, invalid, overlong, surrogates, beyond U+10FFFF.
      {"UTF-8", "UTF-16LE", "41C3", kPlenty},
      {"UTF-8", "UTF-16LE", "41E282", kPlenty},
      {"UTF-8", "UTF-16LE", "41F09F8E", kPlenty},
      {"UTF-8", "UTF-16LE", "41C328", kPlenty},
      {"UTF-8", "UTF-16LE", "C0AF", kPlenty},
      {"UTF-8", "UTF-16LE", "E08080", kPlenty},
      {"UTF-8", "UTF-16LE", "EDA080", kPlenty},
      {"UTF-8", "UTF-16LE", "F4908080", kPlenty},
      {"UTF-8", "UTF-16LE", "80", kPlenty},
      {"UTF-8", "UTF-16LE", "F09F8EAEE282AC", kPlenty},
      {"UTF-8", "UTF-16BE", "F09F8EAEE282AC", kPlenty},
      {"UTF-16LE", "UTF-8", "41003CD8AEDF", kPlenty},
      {"UTF-16BE", "UTF-8", "0041D83CDFAE", kPlenty},
      {"UTF-16LE", "UTF-8", "410042", kPlenty},    // half a unit at the end
      {"UTF-16LE", "UTF-8", "41003CD8", kPlenty},  // half a pair at the end
      {"UTF-16LE", "UTF-8", "410000DC", kPlenty},  // a lone second half
      {"UTF-16LE", "UTF-8", "3CD84100", kPlenty},  // a first half without its second
      {"ASCII", "UTF-8", "417F", kPlenty},
      {"ASCII", "UTF-8", "4180", kPlenty},
      {"UTF-8", "ASCII", "41C3A9", kPlenty},
      // Windows' own code pages.
      {"CP1252", "UTF-8", "80E99F", kPlenty},
      {"WINDOWS-1252", "UTF-8", "41", kPlenty},
      {"UTF-8", "CP1252", "E282ACC3A9", kPlenty},
      {"UTF-8", "CP1252", "41E28899", kPlenty},  // no best fit: ∙ is not ·
      {"CP1251", "UTF-8", "C0FF", kPlenty},
      {"KOI8-R", "UTF-8", "C1D2", kPlenty},
      {"ISO-8859-15", "UTF-8", "A4", kPlenty},
      {"ISO-8859-2", "UTF-8", "B1", kPlenty},
      // Two-byte sets: a second byte can be a backslash; half a character at the end.
      {"SHIFT_JIS", "UTF-8", "835C8374", kPlenty},
      {"Shift_JIS", "UTF-8", "41B1", kPlenty},
      {"SHIFT_JIS", "UTF-8", "4183", kPlenty},
      {"UTF-8", "SHIFT_JIS", "E382BDE38395", kPlenty},
      {"GBK", "UTF-8", "C4E3BAC3", kPlenty},
      {"GB2312", "UTF-8", "C4E3BAC3", kPlenty},
      {"BIG5", "UTF-8", "A440A4A4", kPlenty},
      {"EUC-KR", "UTF-8", "B0A1B3AA", kPlenty},
      {"EUC-KR", "UTF-8", "41B0", kPlenty},
      {"UTF-8", "EUC-KR", "EAB080", kPlenty},
      // No room for the next character.
      {"UTF-8", "UTF-16LE", "414243", 4},
      {"ISO-8859-1", "UTF-8", "41E9", 2},
      {"UTF-8", "UTF-8", "41F09F8EAE", 4},
      // A set that neither knows.
      {"NO-SUCH-SET", "UTF-8", "41", kPlenty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to + ": " + c.hex);
    RunResult probe = RunWine(WindowsCharsetProbe(), {c.from, c.to, c.hex, std::to_string(c.room)},
                              "/", 60);
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, ProbeConversion(c.from, c.to, c.hex, c.room));
  }
}

// Sets that have no one- or two-byte Windows code page are not taken: the
// PO library then says so, as it does where iconv lacks a set.
TEST_F(WineTranslatorsTest, TheIconvForWindowsRefusesWhatItCannotConvert) {
  for (const char* set : {"EUC-JP", "EUC-TW", "GB18030", "BIG5-HKSCS", "UTF-8//TRANSLIT"}) {
    SCOPED_TRACE(set);
    RunResult probe = RunWine(WindowsCharsetProbe(), {set, "UTF-8", "41", "16"}, "/", 60);
    EXPECT_EQ(probe.out, "cannot open: EINVAL\n");
    probe = RunWine(WindowsCharsetProbe(), {"UTF-8", set, "41", "16"}, "/", 60);
    EXPECT_EQ(probe.out, "cannot open: EINVAL\n");
  }
}

}  // namespace
