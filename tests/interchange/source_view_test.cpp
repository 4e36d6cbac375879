// The line view of a source file: what each line is, the definitions
// without the line-end carriage return, comments above them, and agreement
// with buildstrings' own parse on the samples and the fuzz seeds.
#include "interchange/source_view.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "source/parse.h"
#include "test_util.h"

namespace {

// Builds views of source texts and checks their lines, definitions, comments and end marker.
// Hand-written UTF-16 texts go through View, which encodes them as a source file and hands the
// bytes to ViewSource, so decoding is exercised too. The last test reads files from two
// directories instead and runs the decoded text through ParseSource as well, pairing the two
// results by index. The view drops the carriage return of a CR LF line end where the parse may
// keep it, and that is the one difference allowed.
SourceView View(const std::u16string& text) {
  SourceView view;
  ViewSource(SourceFileBytes(text), view);
  return view;
}

TEST(SourceViewTest, DefinitionsWithoutTheLineEndCarriageReturn) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string key;
    std::u16string value;
  };
  // Joined in as a string of its own, because a zero inside a literal would end it when it is
  // appended as a C string.
  const std::u16string zero(1, u'\0');
  // The key is what follows STR_ to the end of the line, trailing spaces included, and the wide
  // unit U+4E2D becomes ?. The line after an identifier is its value even when it begins with $,
  // so $x does not end the file here.
  const std::vector<Case> cases = {
      {"CR LF", u"STR_A\r\nx\r\n$\r\n", "A", u"x"},
      {"LF", u"STR_A\nx\n$\n", "A", u"x"},
      {"a backslash takes the CR, as buildstrings reads it", u"STR_A\r\nx\\\r\n", "A", u"x"},
      {"an escaped backslash before the CR", u"STR_A\r\nx\\\\\r\n", "A", u"x\\"},
      {"an escaped CR stays, the line's goes", u"STR_A\r\nx\\r\r\n", "A", u"x\r"},
      {"a zero unit ends the value before the CR", u"STR_A\r\nx" + zero + u"y\r\n", "A", u"x"},
      {"a CR without a line feed is text", u"STR_A\nx\r", "A", u"x\r"},
      {"spaces and text before STR_", u"(m) STR_B  \r\n  v  \r\n", "B  ", u"  v  "},
      {"a wide identifier unit", u"STR_\u4E2D\r\nv\r\n", "?", u"v"},
      {"a value that begins with $", u"STR_A\r\n$x\r\n$\r\n", "A", u"$x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceView view = View(c.text);
    ASSERT_EQ(view.definitions.size(), 1u);
    EXPECT_EQ(view.definitions[0].key, c.key);
    EXPECT_EQ(view.definitions[0].value, c.value);
  }
}

TEST(SourceViewTest, LinesAndWhatTheyAre) {
  SourceView view = View(u"; top\r\n\r\n; a\r\n; b\r\n(m) STR_A\r\nx\r\nnote\nSTR_B\r\ny\r\n$ end\r\nSTR_C\r\nz");
  ASSERT_EQ(view.lines.size(), 12u);
  const std::vector<LineKind> kinds = {
      LineKind::kOther, LineKind::kOther,      LineKind::kOther, LineKind::kOther,
      LineKind::kIdentifier, LineKind::kValue, LineKind::kOther, LineKind::kIdentifier,
      LineKind::kValue, LineKind::kEnd,        LineKind::kUnread, LineKind::kUnread};
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(view.lines[i].kind, kinds[i]) << "line " << i + 1;
  EXPECT_EQ(view.lines[6].end, LineEnd::kLf);
  EXPECT_EQ(view.lines[11].end, LineEnd::kNone);
  EXPECT_EQ(view.endLine, 9u);
  ASSERT_EQ(view.definitions.size(), 2u);
  EXPECT_EQ(view.definitions[0].identifierLine, 4u);
  EXPECT_EQ(view.definitions[0].valueLine, 5u);
  // Counted from the start of the line: "(m) STR_" takes columns 0 to 7, so A is at 8.
  EXPECT_EQ(view.definitions[0].keyStart, 8u);
  EXPECT_EQ(LineContent(view, 4), u"(m) STR_A");
  EXPECT_EQ(FileLineEnd(view), LineEnd::kCrLf);

  // The comment lines directly above, up to a blank line; a value line is none.
  std::vector<std::u16string_view> comments = CommentsAbove(view, view.definitions[0]);
  EXPECT_EQ(comments, (std::vector<std::u16string_view>{u"; a", u"; b"}));
  comments = CommentsAbove(view, view.definitions[1]);
  EXPECT_EQ(comments, (std::vector<std::u16string_view>{u"note"}));

  // An identifier line that ends the text has no value line.
  view = View(u"STR_A\r\n");
  ASSERT_EQ(view.definitions.size(), 1u);
  EXPECT_EQ(view.definitions[0].valueLine, std::string::npos);
  EXPECT_EQ(View(u"STR_A\nx\n").endLine, std::string::npos);
  EXPECT_EQ(FileLineEnd(View(u"STR_A\nx\n")), LineEnd::kLf);
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  for (const std::string& name : ListDir(dir))
    files.push_back(dir + "/" + name);
  return files;
}

TEST(SourceViewTest, AgreesWithTheParseOnSamplesAndSeeds) {
  std::vector<std::string> files = FilesIn(SOURCE_CORPUS_DIR);
  for (const std::string& file : FilesIn(EXAMPLES_DIR))
    files.push_back(file);
  // Without files the loop would pass having compared nothing.
  ASSERT_GT(files.size(), 10u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFileBytes(file);
    SourceView view;
    ViewSource(bytes, view);
    // The parse takes the block over, so it gets a copy with one more unit for the closing zero;
    // view.text stays with the view.
    TextBlock block(view.text.size() + 1);
    std::copy(view.text.begin(), view.text.end(), block.begin());
    block[view.text.size()] = 0;
    ParsedSource parsed;
    ParseSource(std::move(block), parsed);
    // Stops here on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(view.definitions.size(), parsed.entries.size());
    for (size_t i = 0; i < view.definitions.size(); ++i) {
      const Definition& definition = view.definitions[i];
      // The parse's key and value are the view's, with the CR of a CR LF line end.
      const bool identifierCrLf = view.lines[definition.identifierLine].end == LineEnd::kCrLf;
      const std::string_view key = parsed.entries.Key(i);
      EXPECT_TRUE(key == definition.key || (identifierCrLf && key == std::string(definition.key) + "\r")) << i;
      const std::u16string_view value = parsed.entries.Value(i);
      // An identifier that ends the text has npos here, so this is tested before lines is indexed.
      const bool valueCrLf = definition.valueLine != std::string::npos &&
                             view.lines[definition.valueLine].end == LineEnd::kCrLf;
      // Both forms are accepted because a CR LF value line does not always leave a CR: a backslash
      // before it takes the CR, and a zero unit ends the value earlier.
      EXPECT_TRUE(value == definition.value || (valueCrLf && value == std::u16string(definition.value) + u"\r"))
          << i;
    }
  }
}

}  // namespace
