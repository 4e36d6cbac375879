// The fold of key order: A..Z to a..z and no other byte, one byte or eight at
// a time, and what is built on it.
#include "base/key_fold.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kSmall[] = "abcdefghijklmnopqrstuvwxyz";

// The fold by its definition: a capital's place in kCapitals gives its small letter.
unsigned char Expected(unsigned char byte) {
  for (int i = 0; i < 26; ++i)
    if (byte == static_cast<unsigned char>(kCapitals[i]))
      return static_cast<unsigned char>(kSmall[i]);
  return byte;
}

uint64_t ExpectedWord(uint64_t word) {
  uint64_t folded = 0;
  for (int i = 0; i < 8; ++i)
    folded |= uint64_t(Expected(static_cast<unsigned char>(word >> (8 * i)))) << (8 * i);
  return folded;
}

TEST(KeyFoldTest, MapsTheCapitalsAToZAndNoOtherByte) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(FoldByte(static_cast<unsigned char>(byte)), Expected(static_cast<unsigned char>(byte)));
    EXPECT_EQ(kFold[byte], Expected(static_cast<unsigned char>(byte)));
  }
}

// Every byte value at every place of the word, among neighbours that are
// themselves capitals, borders of the capitals or high bytes, and random words.
TEST(KeyFoldTest, FoldsEightBytesAtOnceAsItFoldsEachOne) {
  const uint64_t backgrounds[] = {0, 0x4141414141414141ull, 0x5A5A5A5A5A5A5A5Aull,
                                  0x4040404040404040ull, 0x5B5B5B5B5B5B5B5Bull,
                                  0xFFFFFFFFFFFFFFFFull, 0xC1DAC0DB61617A7Aull};
  for (uint64_t background : backgrounds) {
    for (int place = 0; place < 8; ++place) {
      for (uint64_t byte = 0; byte < 256; ++byte) {
        const uint64_t word = (background & ~(0xFFull << (8 * place))) | byte << (8 * place);
        ASSERT_EQ(FoldWord(word), ExpectedWord(word)) << std::hex << word;
      }
    }
  }
  std::mt19937_64 random(2026);
  for (int round = 0; round < 100000; ++round) {
    const uint64_t word = random();
    ASSERT_EQ(FoldWord(word), ExpectedWord(word)) << std::hex << word;
  }
}

TEST(KeyFoldTest, FoldsKeysAndTheirBeginnings) {
  EXPECT_EQ(FoldKey("STRINGS.Eng_\xC9\xE9@[`{"), "strings.eng_\xC9\xE9@[`{");
  EXPECT_EQ(FoldKey(""), "");
  struct Case {
    const char* text;
    bool starts;
  };
  const Case cases[] = {{"strings.eng", true}, {"STRINGS.FRE", true}, {"Strings.", true},
                        {"strings", false},    {"strings_eng", false}, {"bstrings.eng", false},
                        {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(StartsWithFolded(c.text, "strings."), c.starts) << c.text;
}

}  // namespace
