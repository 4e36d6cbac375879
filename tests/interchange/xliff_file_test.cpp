// XLIFF files: the exact document written for a catalog, read back unit
// for unit (carriage returns and white space included), the dialect that
// converters from PO write, and errors with their positions.
#include "interchange/xliff_file.h"

#include <gtest/gtest.h>

#include "catalog_fixture.h"

namespace {

// Writes catalogs as XLIFF, merges them into existing files and reads files back, comparing whole
// documents or units field by field. The catalogs come from TrickyCatalog and are cut down or
// altered for some tests, so the unit numbers used here depend on its order. XliffFileBytes writes
// from the catalog alone, MergedXliffFileBytes also takes the text of an existing file, and
// ReadXliffFile turns text into a TranslationFile. The latter two return whether they succeeded
// and put their complaints in a DiagnosticList.
TEST(XliffFileTest, WritesTheCatalogAsXliff) {
  Catalog catalog = TrickyCatalog();
  // One unit of a kind: translated with notes, with carriage returns, untranslated, and no longer
  // in the reference. The list copies the units before the old content of the vector is replaced.
  catalog.units = {catalog.units[0], catalog.units[4], catalog.units[8], catalog.units[9]};
  // Carriage returns are written as &#13;, since an XML parser turns a raw CR into a line feed;
  // the line feed in the CR unit's target can stand as it is. The unit without a translation is
  // the one that lacks approved, and the one gone from the reference has translate="no".
  EXPECT_EQ(XliffFileBytes(catalog),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
            "  <file original=\"strings.eng\" source-language=\"en\" target-language=\"fr\" "
            "datatype=\"plaintext\">\n"
            "    <body>\n"
            "      <trans-unit id=\"MENU_START\" resname=\"MENU_START\" xml:space=\"preserve\" "
            "approved=\"yes\">\n"
            "        <source>New Game</source>\n"
            "        <target state=\"translated\">Nouvelle partie</target>\n"
            "        <note>; Menus</note>\n"
            "        <note>; top row</note>\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"CR\" resname=\"CR\" xml:space=\"preserve\" approved=\"yes\">\n"
            "        <source>a&#13;b&#13;</source>\n"
            "        <target state=\"translated\">c&#13;\nd</target>\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"TODO\" resname=\"TODO\" xml:space=\"preserve\">\n"
            "        <source>Later</source>\n"
            "        <target state=\"needs-translation\" />\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"OLD\" resname=\"OLD\" xml:space=\"preserve\" approved=\"yes\" "
            "translate=\"no\">\n"
            "        <source>Ancien</source>\n"
            "        <target state=\"translated\">Ancien</target>\n"
            "        <note>not in strings.eng (kept so that nothing is lost)</note>\n"
            "      </trans-unit>\n"
            "    </body>\n"
            "  </file>\n"
            "</xliff>\n");
  // The same units as a template: even the translated ones are written without a target. The
  // opening bracket in the search keeps a target-language attribute from matching.
  catalog.isTemplate = true;
  const std::string bytes = XliffFileBytes(catalog);
  EXPECT_EQ(bytes.find("<target"), std::string::npos);
}

TEST(XliffFileTest, AnUpdateKeepsWhatTheTranslatorWrote) {
  // The tool's header, a translator's note, a translation still under
  // review, one in a group, a unit the reference dropped: all stay. A
  // source that changed since the file was written needs review beside
  // what the translation was made from; new units are added.
  const std::string existing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
      "<file original=\"strings.eng\" source-language=\"en\" target-language=\"fr-FR\" "
      "datatype=\"plaintext\">\n"
      "<header><tool tool-id=\"t\" tool-name=\"Editor\"/></header>\n"
      "<body>\n"
      "<trans-unit id=\"MENU_START\" resname=\"MENU_START\" xml:space=\"preserve\" "
      "approved=\"yes\">\n"
      "  <source>New game</source>\n"
      "  <target state=\"translated\">Nouvelle partie</target>\n"
      "  <note>an old comment</note>\n"
      "  <note from=\"translator\">checked with the UI team</note>\n"
      "</trans-unit>\n"
      "<group id=\"g\">\n"
      "<trans-unit id=\"QUIT\" resname=\"QUIT\" xml:space=\"preserve\">\n"
      "  <source>Quit?\nReally</source>\n"
      "  <target state=\"needs-review-translation\">Quitter ?</target>\n"
      "</trans-unit>\n"
      "</group>\n"
      "<trans-unit id=\"GONE\" resname=\"GONE\" xml:space=\"preserve\">\n"
      "  <source>Gone</source>\n"
      "  <target state=\"translated\">Parti</target>\n"
      "</trans-unit>\n"
      "</body>\n"
      "</file>\n"
      "</xliff>\n";
  Catalog catalog = TrickyCatalog();
  catalog.units = {catalog.units[0], catalog.units[1], catalog.units[8]};
  std::string bytes;
  DiagnosticList out;
  ASSERT_TRUE(MergedXliffFileBytes(catalog, "fre.xlf", existing, bytes, out));
  EXPECT_EQ(out.size(), 0u);
  // Units come out in the catalog's order, and what only the file has follows, marked
  // translate="no". MENU_START loses approved and keeps the old source in alt-trans, because its
  // translation was made for that one. Its plain note gives way to the catalog's notes, while the
  // one with a from attribute stays. QUIT keeps its state but leaves its group, and fr-FR becomes
  // the catalog's fr.
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
            "  <file original=\"strings.eng\" source-language=\"en\" target-language=\"fr\" "
            "datatype=\"plaintext\">\n"
            "    <header>\n"
            "      <tool tool-id=\"t\" tool-name=\"Editor\" />\n"
            "    </header>\n"
            "    <body>\n"
            "      <trans-unit id=\"MENU_START\" resname=\"MENU_START\" xml:space=\"preserve\">\n"
            "        <source>New Game</source>\n"
            "        <target state=\"needs-review-translation\">Nouvelle partie</target>\n"
            "        <alt-trans>\n"
            "          <source>New game</source>\n"
            "          <target>Nouvelle partie</target>\n"
            "        </alt-trans>\n"
            "        <note from=\"translator\">checked with the UI team</note>\n"
            "        <note>; Menus</note>\n"
            "        <note>; top row</note>\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"QUIT\" resname=\"QUIT\" xml:space=\"preserve\">\n"
            "        <source>Quit?\n"
            "Really</source>\n"
            "        <target state=\"needs-review-translation\">Quitter ?</target>\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"TODO\" resname=\"TODO\" xml:space=\"preserve\">\n"
            "        <source>Later</source>\n"
            "        <target state=\"needs-translation\" />\n"
            "      </trans-unit>\n"
            "      <trans-unit id=\"GONE\" resname=\"GONE\" xml:space=\"preserve\" "
            "translate=\"no\">\n"
            "        <source>Gone</source>\n"
            "        <target state=\"translated\">Parti</target>\n"
            "      </trans-unit>\n"
            "    </body>\n"
            "  </file>\n"
            "</xliff>\n");
}

TEST(XliffFileTest, AnUpdateKeepsTheInlineCodesOfASourceThatDidNotChange) {
  // A tool marked up the source: as long as its text is the reference's,
  // the codes stay, and so the target's codes can still be taken back.
  const std::string unit =
      "      <trans-unit id=\"PRESS\" resname=\"PRESS\" xml:space=\"preserve\" "
      "approved=\"yes\">\n"
      "        <source>Press <g id=\"1\">Start</g></source>\n"
      "        <target state=\"translated\">Appuyez sur <g id=\"1\">Start</g></target>\n"
      "      </trans-unit>\n";
  const std::string existing =
      "<xliff version=\"1.2\"><file target-language=\"fr\"><body>\n" + unit +
      "</body></file></xliff>\n";
  Catalog catalog = TrickyCatalog();
  catalog.units.resize(1);
  catalog.units[0].id = "PRESS";
  // Equal to the marked-up source once the g element is reduced to its text, so the unit counts as
  // unchanged.
  catalog.units[0].source = "Press Start";
  // The file's unit has no notes; the catalog's would be added, and the bytes searched for below
  // would differ.
  catalog.units[0].notes.clear();
  std::string bytes;
  DiagnosticList out;
  ASSERT_TRUE(MergedXliffFileBytes(catalog, "fre.xlf", existing, bytes, out));
  // Compared byte for byte, indentation included. The catalog still holds another translation,
  // Nouvelle partie, so this also shows that the file's target wins.
  EXPECT_NE(bytes.find(unit), std::string::npos) << bytes;
}

TEST(XliffFileTest, ReadsBackWhatItWrote) {
  const Catalog catalog = TrickyCatalog();
  const std::string bytes = XliffFileBytes(catalog);
  TranslationFile file;
  DiagnosticList out;
  ASSERT_TRUE(ReadXliffFile("fre.xlf", bytes, file, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(file.language, "fr");
  EXPECT_EQ(file.languageLine, 3u);
  ASSERT_EQ(file.units.size(), catalog.units.size());
  for (size_t i = 0; i < file.units.size(); ++i) {
    SCOPED_TRACE(catalog.units[i].id);
    EXPECT_EQ(file.units[i].id, catalog.units[i].id);
    EXPECT_EQ(file.units[i].source, catalog.units[i].source);
    EXPECT_EQ(file.units[i].target, catalog.units[i].target);
    EXPECT_EQ(file.units[i].obsolete, catalog.units[i].obsolete);
    // The reader takes this from the target's state: translated gives false, needs-translation
    // gives true.
    EXPECT_EQ(file.units[i].fuzzy, !catalog.units[i].translated);
  }
  // Positions count from 1: the unit follows the body line, and six spaces put its opening bracket
  // in column 7.
  EXPECT_EQ(file.units[0].line, 5u);
  EXPECT_EQ(file.units[0].column, 7u);
}

TEST(XliffFileTest, ReadsWhatConvertersFromPoWrite) {
  // No target-language but a gettext header unit, numbers for ids, the PO
  // reference as a context group, units in a group, a prefixed namespace.
  const std::string bytes =
      "<?xml version=\"1.0\"?>\n"
      "<x:xliff xmlns:x=\"urn:oasis:names:tc:xliff:document:1.1\" version=\"1.1\">\n"
      "<x:file original=\"fre.po\" source-language=\"en-US\" datatype=\"po\"><x:body>\n"
      "<x:trans-unit id=\"1\" restype=\"x-gettext-domain-header\"><x:source>Language: it\n"
      "MIME-Version: 1.0\n</x:source><x:target>Language: it\nX: y\n</x:target></x:trans-unit>\n"
      "<x:group><x:trans-unit id=\"2\"><x:source>Load</x:source>"
      "<x:target state=\"needs-review-translation\">Carica</x:target>"
      "<x:context-group name=\"po-reference\" purpose=\"location\">"
      "<x:context context-type=\"sourcefile\">strings.eng</x:context>"
      "<x:context context-type=\"linenumber\">4</x:context></x:context-group>"
      "</x:trans-unit></x:group>\n"
      "<x:trans-unit resname=\"QUIT\"><x:source>Quit</x:source><x:target><![CDATA[Esci]]> </x:target>"
      "</x:trans-unit>\n"
      "</x:body></x:file></x:xliff>\n";
  TranslationFile file;
  DiagnosticList out;
  ASSERT_TRUE(ReadXliffFile("it.xlf", bytes, file, out));
  EXPECT_EQ(file.language, "it");
  EXPECT_EQ(file.languageLine, 4u);
  // Three trans-units are in the text; the header unit only supplies the language and is not
  // returned, while the one inside a group is.
  ASSERT_EQ(file.units.size(), 2u);
  EXPECT_EQ(file.units[0].id, "2");
  EXPECT_TRUE(file.units[0].fuzzy);
  EXPECT_EQ(file.units[0].locationFile, "strings.eng");
  // File and line come from the two contexts of the po-reference group, told apart by
  // context-type.
  EXPECT_EQ(file.units[0].locationLine, 4u);
  // Here resname gives the name of a unit that has no id.
  EXPECT_EQ(file.units[1].name, "QUIT");
  EXPECT_TRUE(file.units[1].named);
  // The CDATA section and the space after it are joined, and the space is not trimmed.
  EXPECT_EQ(file.units[1].target, "Esci ");
  // A target without a state counts as finished.
  EXPECT_FALSE(file.units[1].fuzzy);
}

TEST(XliffFileTest, ErrorsWithTheirPositions) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const std::string head =
      "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\">\n <file target-language=\"fr\"><body>\n";
  // Columns count characters from 1. In the first case two spaces, the 19 characters of the
  // trans-unit tag, the 8 of the source tag and the x fill columns 1 to 30, and the bracket and
  // slash take 31 and 32, so the wrong name is at 33. In UTF-16 these characters take two bytes
  // but one column: 9 bytes make four characters and a leftover byte, reported at column 5.
  // Strings with zero bytes are given with their length, as they would otherwise end at the first
  // one.
  const std::vector<Case> cases = {
      {"malformed", head + "  <trans-unit id=\"A\"><source>x</sorce>\n",
       "f.xlf:4:33: error: malformed XML: Start-end tags mismatch"},
      {"cut short", head + "  <trans-unit id=\"A\"><source>x",
       "f.xlf:4:30: error: malformed XML: Start-end tags mismatch"},
      {"no id", head + "  <trans-unit><source>x</source></trans-unit></body></file></xliff>\n",
       "f.xlf:4:3: error: trans-unit without an id"},
      {"no source", head + "  <trans-unit id=\"B\"/></body></file></xliff>\n",
       "f.xlf:4:3: error: trans-unit 'B' without a <source>"},
      {"a version not read", "<xliff version=\"3.0\"/>",
       "f.xlf:1:1: error: XLIFF version 3.0, which is not read here (1.2 and 2.0 are)"},
      {"an unpaired surrogate in UTF-16", std::string("\xFF\xFE<\0x\0\n\0a\0\x00\xD8/\0>\0", 16),
       "f.xlf:2:2: error: malformed XML: an unpaired surrogate U+D800 in UTF-16 text"},
      {"UTF-16 cut inside a character", std::string("<\0x\0/\0>\0\n", 9),
       "f.xlf:1:5: error: malformed XML: UTF-16 text that ends inside a character"},
      {"UTF-16 declared, 8-bit written", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><xliff/>",
       "f.xlf:1:1: error: malformed XML: it declares UTF-16 but is 8-bit text"},
      {"an encoding not known here", "<?xml version=\"1.0\" encoding=\"x-klingon\"?><xliff/>",
       "f.xlf:1:1: error: the document is in x-klingon, which is not known here"},
      {"bytes that are not the declared encoding",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<xliff>caf\xE9</xliff>",
       "f.xlf:2:11: error: malformed XML: not US-ASCII text, the encoding it declares"},
      {"entities of a document type", "<!DOCTYPE xliff [<!ENTITY e \"v\">]><xliff>&e;</xliff>",
       "f.xlf:1:18: error: a document type that declares entities, which translation files do not use"},
      {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
       "f.xlf:2:17: error: malformed XML: No document element found"},
      {"not XLIFF", "<?xml version=\"1.0\"?>\n\n<po/>\n",
       "f.xlf:3:1: error: not an XLIFF document: the root element is <po>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranslationFile file;
    DiagnosticList out;
    EXPECT_FALSE(ReadXliffFile("f.xlf", c.bytes, file, out));
    // Reading stops at one error: a second diagnostic for the same file would fail here.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(FormatDiagnostic(out[0]), c.error + "\n");
  }
}

}  // namespace
