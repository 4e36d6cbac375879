// Inline codes lined up with the reference's text and put back into a
// target: what each code stands for, and when that cannot be told.
#include "interchange/inline_codes.h"

#include <gtest/gtest.h>

namespace {

// Checks both directions of inline codes: LineUpCodes finds which piece of the reference each code
// stands for, and PutInCodes writes those pieces into a target. Between them goes a CodeTexts map,
// keyed by the id alone for a standalone code and by the id after "open " or "close " for the
// halves of a pair. A code's position is an offset into the text without its codes.
InlineCode Code(InlineCode::Kind kind, const char* id, size_t at) {
  InlineCode code;
  code.kind = kind;
  code.id = id;
  code.at = at;
  return code;
}

TEST(InlineCodesTest, LinedUpWithTheReference) {
  struct Case {
    const char* name;
    std::string source;  // without its codes
    std::vector<InlineCode> codes;
    std::string reference;
    bool linedUp;
    CodeTexts texts;
  };
  const auto open = InlineCode::kOpen;
  const auto close = InlineCode::kClose;
  const auto standalone = InlineCode::kStandalone;
  // The codes cut the source into pieces that are looked for in the reference from left to right,
  // the last one at its end. For "a b!" with codes at 1 and 3 the pieces are "a", " b" and "!". In
  // "a%s b%s b%d!" the first " b" ends x#1 as "%s", and all up to the final "!" is x#2, "%s b%d".
  const std::vector<Case> cases = {
      {"no codes, the same text", "Start", {}, "Start", true, {}},
      {"no codes, another text", "Start", {}, "Begin", false, {}},
      {"a placeholder", "Hello, !", {Code(standalone, "x#1", 7)}, "Hello, %s!", true, {{"x#1", "%s"}}},
      {"a pair around a word", "Press Start now",
       {Code(open, "g#1", 6), Code(close, "g#1", 11)}, "Press <b>Start</b> now", true,
       {{"open g#1", "<b>"}, {"close g#1", "</b>"}}},
      {"codes at both ends", "bold", {Code(open, "g#1", 0), Code(close, "g#1", 4)}, "<b>bold</b>",
       true, {{"open g#1", "<b>"}, {"close g#1", "</b>"}}},
      {"the first place that fits", "a b!", {Code(standalone, "x#1", 1), Code(standalone, "x#2", 3)},
       "a%s b%s b%d!", true, {{"x#1", "%s"}, {"x#2", "%s b%d"}}},
      {"the last piece ends the reference", "a b", {Code(standalone, "x#1", 2)}, "a b%s b", true,
       {{"x#1", "b%s "}}},
      {"two codes side by side: whose text is which?", "ab",
       {Code(standalone, "x#1", 1), Code(standalone, "x#2", 1)}, "a%s%db", false, {}},
      {"a code for no text", "ab", {Code(standalone, "x#1", 1)}, "ab", false, {}},
      {"one code for two texts", "a b c",
       {Code(standalone, "x#1", 1), Code(standalone, "x#1", 3)}, "a%s b%d c", false, {}},
      {"one code twice for one text", "a b c",
       {Code(standalone, "x#1", 1), Code(standalone, "x#1", 3)}, "a%s b%s c", true,
       {{"x#1", "%s"}}},
      {"a text the reference does not have", "Hello, !", {Code(standalone, "x#1", 7)},
       "Goodbye, %s!", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeTexts texts;
    EXPECT_EQ(LineUpCodes(c.source, c.codes, c.reference, texts), c.linedUp);
    // After a failure nothing is expected of the map, so callers should not read it then.
    if (c.linedUp) {
      EXPECT_EQ(texts, c.texts);
    }
  }
}

TEST(InlineCodesTest, PutIntoATarget) {
  const CodeTexts texts = {{"open g#1", "<b>"}, {"close g#1", "</b>"}, {"x#1", "%s"}};
  std::string text, missing;
  // Offsets count bytes, not characters: é takes two in UTF-8, so the word that starts at 12 ends
  // at 21, and the exclamation mark is at 23.
  EXPECT_TRUE(PutInCodes("Appuyez sur Démarrer, !",
                         {Code(InlineCode::kOpen, "g#1", 12), Code(InlineCode::kClose, "g#1", 21),
                          Code(InlineCode::kStandalone, "x#1", 23)},
                         texts, text, missing));
  EXPECT_EQ(text, "Appuyez sur <b>Démarrer</b>, %s!");
  // A code without a text in the map fails the call, and missing gets the code as a tag to show:
  // x#2 gives an x tag with id 2, a closing g#2 a plain closing tag.
  EXPECT_FALSE(PutInCodes("a b", {Code(InlineCode::kStandalone, "x#2", 1)}, texts, text, missing));
  EXPECT_EQ(missing, "<x id=\"2\"/>");
  EXPECT_FALSE(PutInCodes("a b", {Code(InlineCode::kClose, "g#2", 1)}, texts, text, missing));
  EXPECT_EQ(missing, "</g>");
}

}  // namespace
