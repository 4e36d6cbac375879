// PO files: the exact bytes gettext's library writes for a catalog, read
// back unit for unit, and its errors with their positions.
#include "interchange/po_file.h"

#include <gtest/gtest.h>

#include "catalog_fixture.h"
#include "po_header.h"
#include "test_util.h"

namespace {

// Writes catalogs as PO and compares the bytes, reads them back, merges a catalog into an existing
// translation and checks where errors are reported. Tests that write work inside a scratch
// directory, because the library needs a file there, and some check that it is gone afterwards.
// Those that read put the bytes on disk first, since ReadPoFile is given both the name and the
// contents.
TEST(PoFileTest, WritesTheCatalogAsPo) {
  ScratchDir dir;
  InDirectory in(dir.path);  // the library's scratch file goes here
  Catalog catalog = TrickyCatalog();
  // Keeps MENU_START, QUIT and SPACES. The cut drops OLD as well, so it is taken from a fresh
  // catalog to have an obsolete entry at the end.
  catalog.units.resize(3);
  catalog.units.push_back(TrickyCatalog().units.back());
  std::string bytes, error;
  ASSERT_TRUE(PoFileBytes(catalog, bytes, error)) << error;
  // A text with a line feed inside starts with an empty string and is split after the feed. The
  // obsolete unit keeps its note but gets no "#:" line, though its line is 3.
  EXPECT_EQ(bytes,
            kFrenchPoHeader +
            "#. ; Menus\n"
            "#. ; top row\n"
            "#: strings.eng:4\n"
            "msgctxt \"MENU_START\"\n"
            "msgid \"New Game\"\n"
            "msgstr \"Nouvelle partie\"\n"
            "\n"
            "#: strings.eng:6\n"
            "msgctxt \"QUIT\"\n"
            "msgid \"\"\n"
            "\"Quit?\\n\"\n"
            "\"Really\"\n"
            "msgstr \"\"\n"
            "\"Quitter ?\\n\"\n"
            "\"Vraiment\"\n"
            "\n"
            "#: strings.eng:8\n"
            "msgctxt \"SPACES\"\n"
            "msgid \"  two  \"\n"
            "msgstr \" \"\n"
            "\n"
            "#. not in strings.eng (kept so that nothing is lost)\n"
            "#~ msgctxt \"OLD\"\n"
            "#~ msgid \"Ancien\"\n"
            "#~ msgstr \"Ancien\"\n");

  // A template has every translation left out: New Game, written with Nouvelle partie above, now
  // has an empty msgstr. The language in the header is empty too.
  catalog.isTemplate = true;
  catalog.targetTag.clear();
  ASSERT_TRUE(PoFileBytes(catalog, bytes, error)) << error;
  EXPECT_NE(bytes.find("\"Language: \\n\"\n"), std::string::npos);
  EXPECT_NE(bytes.find("msgid \"New Game\"\nmsgstr \"\"\n"), std::string::npos);
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{});  // no scratch file left
}

TEST(PoFileTest, ReadsBackWhatItWrote) {
  ScratchDir dir;
  InDirectory in(dir.path);
  const Catalog catalog = TrickyCatalog();
  std::string bytes, error;
  ASSERT_TRUE(PoFileBytes(catalog, bytes, error)) << error;
  // The bare name resolves to the scratch directory because of InDirectory. The file must hold the
  // same bytes as those passed to ReadPoFile.
  WriteFileBytes("fre.po", bytes);
  TranslationFile file;
  DiagnosticList out;
  ASSERT_TRUE(ReadPoFile("fre.po", bytes, file, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(file.language, "fr");
  ASSERT_EQ(file.units.size(), catalog.units.size());
  for (size_t i = 0; i < file.units.size(); ++i) {
    SCOPED_TRACE(catalog.units[i].id);
    const ReadUnit& unit = file.units[i];
    EXPECT_EQ(unit.name, catalog.units[i].id);
    EXPECT_TRUE(unit.named);
    EXPECT_EQ(unit.source, catalog.units[i].source);
    EXPECT_EQ(unit.target, catalog.units[i].target);
    EXPECT_EQ(unit.obsolete, catalog.units[i].obsolete);
    EXPECT_FALSE(unit.fuzzy);
    // Obsolete entries are written without a reference line, so there is no location to compare
    // for them.
    if (!unit.obsolete) {
      EXPECT_EQ(unit.locationLine, catalog.units[i].line);
      // The unit's line is where its msgctxt stands.
      size_t start = 0;
      for (size_t line = 1; line < unit.line; ++line)
        start = bytes.find('\n', start) + 1;
      EXPECT_EQ(bytes.compare(start, 9, "msgctxt \""), 0);
    }
  }
}

TEST(PoFileTest, FuzzyAndForeignEntries) {
  ScratchDir dir;
  const std::string bytes =
      "msgid \"\"\nmsgstr \"\"\n\"Language: de_AT\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "#, fuzzy\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
      "msgid \"no context\"\nmsgstr \"z\"\n";
  WriteFileBytes(dir.File("de.po"), bytes);
  TranslationFile file;
  DiagnosticList out;
  ASSERT_TRUE(ReadPoFile(dir.File("de.po"), bytes, file, out));
  EXPECT_EQ(file.language, "de_AT");
  ASSERT_EQ(file.units.size(), 2u);
  EXPECT_TRUE(file.units[0].fuzzy);
  EXPECT_EQ(file.units[0].line, 7u);
  // An entry without msgctxt is still read, with an empty id, and its line is that of its msgid.
  // The header entry is not counted as a unit.
  EXPECT_EQ(file.units[1].id, "");
  EXPECT_EQ(file.units[1].line, 11u);
}

TEST(PoFileTest, AnUpdateKeepsWhatTheTranslatorWrote) {
  // The translator's header and comments, flags, a fuzzy translation not
  // imported yet, a unit the reference dropped and an obsolete one: all
  // stay; the reference's comments and lines are brought up to date, new
  // units added.
  ScratchDir dir;
  InDirectory in(dir.path);
  const std::string existing =
      "# French strings.\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: game 1.0\\n\"\n"
      "\"Last-Translator: Anne <anne@example.com>\\n\"\n"
      "\"Language: fr\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "# checked with the UI team\n"
      "#. an old comment\n"
      "#: strings.eng:2\n"
      "#, c-format\n"
      "msgctxt \"MENU_START\"\n"
      "msgid \"New Game\"\n"
      "msgstr \"Nouvelle partie\"\n"
      "\n"
      "#, fuzzy\n"
      "msgctxt \"QUIT\"\n"
      "msgid \"Quit?\\nReally\"\n"
      "msgstr \"Quitter ?\"\n"
      "\n"
      "# to ask\n"
      "#, fuzzy, c-format\n"
      "msgctxt \"GONE\"\n"
      "msgid \"Gone\"\n"
      "msgstr \"Parti\"\n"
      "\n"
      "#~ msgctxt \"OLDER\"\n"
      "#~ msgid \"Older\"\n"
      "#~ msgstr \"Plus ancien\"\n";
  Catalog catalog = TrickyCatalog();
  catalog.units = {catalog.units[0], catalog.units[1], catalog.units[2], catalog.units[8]};
  std::string bytes;
  DiagnosticList out;
  // For a unit the file already has, the file's translation wins: QUIT stays "Quitter ?" and fuzzy
  // although the catalog has a longer text. New units take the catalog's translation. The
  // reference line of MENU_START moves from 2 to 4, and its old extracted comment is replaced,
  // while the translator's own comment stays.
  ASSERT_TRUE(MergedPoFileBytes(catalog, "fre.po", existing, bytes, out));
  EXPECT_EQ(out.size(), 0u);
  EXPECT_EQ(bytes,
            "# French strings.\n"
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: game 1.0\\n\"\n"
            "\"Last-Translator: Anne <anne@example.com>\\n\"\n"
            "\"Language: fr\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\n"
            "# checked with the UI team\n"
            "#. ; Menus\n"
            "#. ; top row\n"
            "#: strings.eng:4\n"
            "#, c-format\n"
            "msgctxt \"MENU_START\"\n"
            "msgid \"New Game\"\n"
            "msgstr \"Nouvelle partie\"\n"
            "\n"
            "#: strings.eng:6\n"
            "#, fuzzy\n"
            "msgctxt \"QUIT\"\n"
            "msgid \"\"\n"
            "\"Quit?\\n\"\n"
            "\"Really\"\n"
            "msgstr \"Quitter ?\"\n"
            "\n"
            "#: strings.eng:8\n"
            "msgctxt \"SPACES\"\n"
            "msgid \"  two  \"\n"
            "msgstr \" \"\n"
            "\n"
            "#: strings.eng:20\n"
            "msgctxt \"TODO\"\n"
            "msgid \"Later\"\n"
            "msgstr \"\"\n"
            "\n"
            "# to ask\n"
            "#, fuzzy, c-format\n"
            "#~ msgctxt \"GONE\"\n"
            "#~ msgid \"Gone\"\n"
            "#~ msgstr \"Parti\"\n"
            "\n"
            "#~ msgctxt \"OLDER\"\n"
            "#~ msgid \"Older\"\n"
            "#~ msgstr \"Plus ancien\"\n");
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{});
}

TEST(PoFileTest, ErrorsWithTheirPositions) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string first;  // the first error as reported
  };
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  const std::vector<Case> cases = {
      {"unterminated string", header + "msgctxt \"A\"\nmsgid \"x\nmsgstr \"y\"\n",
       "6:9: error: end-of-line within string"},
      {"bad escape", header + "msgctxt \"A\"\nmsgid \"x\\q\"\nmsgstr \"y\"\n",
       "6:10: error: invalid control sequence"},
      {"truncated", header + "msgctxt \"A\"\nmsgid \"x\"\n", "6:1: error: missing 'msgstr' section"},
      {"a charset not known here",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=KLINGON-1\\n\"\n",
       "3:2: error: the file is in the charset KLINGON-1, which is not known here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File("bad.po"), c.bytes);
    TranslationFile file;
    DiagnosticList out;
    EXPECT_FALSE(ReadPoFile(dir.File("bad.po"), c.bytes, file, out));
    // Stops the test before out[0] is read from an empty list. Only the first report is compared,
    // so further ones may follow it.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(FormatDiagnostic(out[0]), dir.File("bad.po") + ":" + c.first + "\n");
  }
}

}  // namespace
