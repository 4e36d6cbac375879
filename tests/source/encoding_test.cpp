// Telling source files in the wrong encoding from UTF-16LE ones by their bytes.
#include "source/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

using namespace std::string_literals;

namespace {

// The high byte comes first, so 'S' becomes 00 53. No mark is added; cases that need one put FE FF
// in front.
std::string Utf16Be(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

// Each case gives the file's bytes and how many entries its parse found. One entry is enough for
// kNone, even behind the start of a UTF-8 mark. Without entries, a mark decides, or else STR_
// found in 8-bit or big-endian form. Big-endian units count only at even offsets: one byte in
// front of them gives kNone.
TEST(DetectWrongEncodingTest, TellsTheEncodingByMarksAndIdentifiers) {
  const struct {
    const char* name;
    std::string bytes;
    size_t entries;
    WrongEncoding found;
  } cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBFSTR_A\r\nA\r\n$\r\n", 0, WrongEncoding::kUtf8},
      {"UTF-8 mark, no identifier", "\xEF\xBB\xBF; nothing\n", 0, WrongEncoding::kUtf8},
      {"UTF-8 without a mark", "; menu\nSTR_A\nA\n$\n", 0, WrongEncoding::kUtf8},
      {"UTF-8 starting with STR_", "STR_A\nA\n$\n", 0, WrongEncoding::kUtf8},
      {"UTF-8, STR_ across the first two bytes", "\nSTR_A\nA\n", 0, WrongEncoding::kUtf8},
      {"only STR_", "STR_", 0, WrongEncoding::kUtf8},
      {"UTF-16BE with its mark", "\xFE\xFF" + Utf16Be(u"STR_A\nA\n$\n"), 0,
       WrongEncoding::kUtf16Be},
      {"UTF-16BE mark, no identifier", "\xFE\xFF" + Utf16Be(u"$\n"), 0, WrongEncoding::kUtf16Be},
      {"UTF-16BE without a mark", Utf16Be(u"; x\nSTR_A\nA\n$\n"), 0, WrongEncoding::kUtf16Be},
      {"UTF-16BE starting with STR_", Utf16Be(u"STR_A\nA\n$\n"), 0, WrongEncoding::kUtf16Be},
      {"UTF-16BE, STR_ at an odd offset", "x" + Utf16Be(u"xSTR_A\n"), 0, WrongEncoding::kNone},
      // Every file that gives entries, and every file with FF FE, is converted as before.
      {"UTF-16LE", SourceFileBytes(u"STR_A\nA\n$\n"), 1, WrongEncoding::kNone},
      {"UTF-16LE without entries", SourceFileBytes(u"; only a comment\n$\n"), 0,
       WrongEncoding::kNone},
      {"FF FE before 8-bit text", "\xFF\xFESTR_A\n", 0, WrongEncoding::kNone},
      {"UTF-8 mark, but entries", "\xEF\xBB" + Utf16Bytes(u"STR_A\nA\n$\n"), 1,
       WrongEncoding::kNone},
      {"UTF-16LE without a mark, identifier lost with the first unit", Utf16Bytes(u"STR_A\nA\n$\n"),
       0, WrongEncoding::kNone},
      {"UTF-16LE without a mark, identifier after a comment", Utf16Bytes(u";STR_A\nA\n$\n"), 1,
       WrongEncoding::kNone},
      {"empty", "", 0, WrongEncoding::kNone},
      {"a table", "FCOL\0\0\0\0"s, 0, WrongEncoding::kNone},
  };
  for (const auto& c : cases) {
    // The detector gets the first two bytes apart from the rest, so an identifier can lie across
    // the cut: "\nSTR_A" arrives as "\nS" and "TR_A".
    const std::string head = c.bytes.substr(0, 2);
    // The size is checked because substr(2) throws on a string shorter than two bytes, such as the
    // empty case.
    const std::string text = c.bytes.size() > 2 ? c.bytes.substr(2) : "";
    EXPECT_EQ(DetectWrongEncoding(head, text, c.entries), c.found) << c.name;
  }
}

// Only the two wrong encodings are asked for a name here, not kNone.
TEST(DetectWrongEncodingTest, NamesTheEncodings) {
  EXPECT_STREQ(EncodingName(WrongEncoding::kUtf8), "UTF-8");
  EXPECT_STREQ(EncodingName(WrongEncoding::kUtf16Be), "UTF-16BE");
}

}  // namespace
