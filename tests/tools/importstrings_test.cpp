// End to end: the built importstrings on fixture folders, with files that
// exportstrings wrote and translate-toolkit edited; the language's file
// compared byte for byte after each import, and the tables buildstrings
// makes of it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interchange_fixture.h"
#include "table/table_reader.h"

namespace {

std::u16string Replaced(std::u16string text, const std::u16string& from, const std::u16string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::u16string::npos);
  return text.replace(at, from.size(), to);
}

// The strings of a table by key.
std::map<std::string, std::u16string> TableStrings(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  EntryList entries;
  std::string error;
  EXPECT_TRUE(ReadStringTable(bytes.data(), bytes.size(), entries, error)) << error;
  std::map<std::string, std::u16string> strings;
  for (size_t i = 0; i < entries.size(); ++i)
    strings[std::string(entries.Key(i))] = std::u16string(entries.Value(i));
  return strings;
}

void ExpectRoundTrip(const ScratchDir& dir, const std::string& language, const char* format) {
  SCOPED_TRACE(language + " " + format);
  const std::string name = "strings." + language;
  const std::string before = ReadFileBytes(dir.File(name));
  const std::string file = language + (std::string(format) == "po" ? ".po" : ".xlf");
  ASSERT_EQ(RunIn(kExporter, {"--format", format, language}, dir).status, 0);
  const std::vector<std::string> listing = ListDir(dir.path);
  RunResult run = RunIn(kImporter, {file}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.compare(0, name.size() + 14, name + ": 0 updated, 0"), 0) << run.out;
  EXPECT_EQ(ReadFileBytes(dir.File(name)), before);
  EXPECT_EQ(ListDir(dir.path), listing);  // no file left behind
}

TEST(ImportStringsTest, AnUntouchedExportImportsToTheSameBytes) {
  for (const char* format : {"po", "xliff"}) {
    ScratchDir tricky;
    WriteTricky(tricky);
    ExpectRoundTrip(tricky, "fre", format);
    ScratchDir examples;
    CopyExamples(examples);
    for (const char* language : {"fre", "ger", "ita", "spa"})
      ExpectRoundTrip(examples, language, format);
  }
}

TEST(ImportStringsTest, OneEditedTranslationChangesOnlyItsString) {
  struct Case {
    const char* file;
    const char* id;
    const char* text;
    std::u16string expected;  // strings.fre after the import
    const char* summary;
  };
  const std::vector<Case> cases = {
      {"fre.po", "MENU_START", "Nouveau jeu\n\\o/",
       Replaced(kTrickyFrench, u"\nNouvelle partie\n", u"\nNouveau jeu\\n\\\\o/\n"),
       "strings.fre: 1 updated, 0 added, 3 unchanged, 6 untranslated, 0 stale, 0 fuzzy, 0 skipped\n"},
      {"fre.xlf", "DOLLAR", "$ est une valeur",
       Replaced(kTrickyFrench, u"STR_OLD_ONLY_FR\n", u"STR_DOLLAR\n$ est une valeur\nSTR_OLD_ONLY_FR\n"),
       "strings.fre: 0 updated, 1 added, 4 unchanged, 5 untranslated, 0 stale, 0 fuzzy, 0 skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    WriteTricky(dir);
    ASSERT_EQ(RunIn(kExporter, {"-o", c.file, "fre"}, dir).status, 0);
    ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
    const auto before = TableStrings(dir.File("bstrings.fre"));
    Tool({"set", c.file, c.id, c.text}, dir);
    RunResult run = RunIn(kImporter, {c.file}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.summary);
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(c.expected));
    ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
    auto after = TableStrings(dir.File("bstrings.fre"));
    std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(after[c.id], text);
    after.erase(c.id);
    auto unchanged = before;
    unchanged.erase(c.id);
    EXPECT_EQ(after, unchanged);
  }
}

TEST(ImportStringsTest, XliffMadeFromThePoByPo2xliffImportsTheSame) {
  ScratchDir viaPo, viaXliff;
  for (const ScratchDir* dir : {&viaPo, &viaXliff}) {
    WriteTricky(*dir);
    ASSERT_EQ(RunIn(kExporter, {"fre"}, *dir).status, 0);
    Tool({"set", "fre.po", "MENU_START", "Nouveau jeu"}, *dir);
    Tool({"set", "fre.po", "PATH", "Sauvegardes\\slot1.sav"}, *dir);
    Tool({"fuzzy", "fre.po", "SCORE"}, *dir);
  }
  ASSERT_EQ(RunIn(kPo2xliff, {"fre.po", "fre.xlf"}, viaXliff).status, 0);
  RunResult po = RunIn(kImporter, {"fre.po"}, viaPo);
  RunResult xliff = RunIn(kImporter, {"fre.xlf"}, viaXliff);
  EXPECT_EQ(po.status, 1);  // the fuzzy one is not taken
  EXPECT_EQ(xliff.status, po.status) << xliff.err;
  EXPECT_EQ(po.out,
            "strings.fre: 1 updated, 1 added, 2 unchanged, 5 untranslated, 0 stale, 1 fuzzy, 0 skipped\n");
  // po2xliff turns the obsolete entry into a plain unit without its
  // context, which nothing ties to an identifier: it is reported.
  EXPECT_EQ(xliff.out,
            "strings.fre: 1 updated, 1 added, 2 unchanged, 5 untranslated, 0 stale, 1 fuzzy, 1 skipped\n");
  EXPECT_NE(xliff.err.find(": warning: '13' is not an identifier of strings.eng; skipped\n"),
            std::string::npos) << xliff.err;
  EXPECT_EQ(ReadFileBytes(viaXliff.File("strings.fre")), ReadFileBytes(viaPo.File("strings.fre")));
  EXPECT_NE(ReadFileBytes(viaPo.File("strings.fre")), SourceFileBytes(kTrickyFrench));
}

const std::string kPoHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST(ImportStringsTest, BadInputIsReportedWithItsPlaceAndNothingIsWritten) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::string error;  // the first line on standard error
  };
  const std::string xliffHead =
      "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\">\n<file target-language=\"fr\"><body>\n";
  const std::vector<Case> cases = {
      {"truncated PO", "fre.po", kPoHeader + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\n",
       "fre.po:7:1: error: missing 'msgstr' section"},
      {"unterminated string", "fre.po",
       kPoHeader + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr \"Nouveau\n",
       "fre.po:8:16: error: end-of-line within string"},
      {"bad escape", "fre.po", kPoHeader + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr \"a\\qb\"\n",
       "fre.po:8:11: error: invalid control sequence"},
      {"duplicate PO unit", "fre.po",
       kPoHeader + "msgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"y\"\n\nmsgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"z\"\n",
       "fre.po:11:1: error: duplicate message definition"},
      {"malformed XML", "fre.xlf", xliffHead + "<trans-unit id=\"A\"><source>x</source>\n<target>y</trget>",
       "fre.xlf:5:12: error: malformed XML: Start-end tags mismatch"},
      {"unit without id", "fre.xlf",
       xliffHead + "<trans-unit><source>New Game</source><target>z</target></trans-unit>\n</body></file></xliff>\n",
       "fre.xlf:4:1: error: trans-unit without an id"},
      {"duplicate XLIFF unit", "fre.xlf",
       xliffHead + "<trans-unit id=\"CR\"><source>a</source></trans-unit>\n"
                   "<trans-unit resname=\"CR\"><source>a</source></trans-unit>\n</body></file></xliff>\n",
       "fre.xlf:5:1: error: duplicate unit 'CR'"},
      {"the wrong language", "pt.po",
       "msgid \"\"\nmsgstr \"\"\n\"Language: pt_BR\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
       "msgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"y\"\n",
       "pt.po:3:2: error: the file is for language 'pt_BR', which is none of en, fr, de, it, es; "
       "--lang names the strings file to import into"},
      {"the reference's own language", "en.xlf",
       "<xliff><file target-language=\"en-GB\"></file></xliff>",
       "en.xlf:1:14: error: the file is for the reference language 'eng' itself; --lang names another"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    ASSERT_EQ(RunIn(kExporter, {"-o", "good.xlf", "fre"}, dir).status, 0);
    WriteFileBytes(dir.File(c.file), c.bytes);
    const std::vector<std::string> listing = ListDir(dir.path);
    // A good file beside it is not taken either.
    RunResult run = RunIn(kImporter, {"good.xlf", c.file}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.error);
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
              "importstrings: nothing written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kTrickyFrench));
    EXPECT_EQ(ListDir(dir.path), listing);
  }
}

TEST(ImportStringsTest, TheLanguageOption) {
  ScratchDir dir;
  WriteTricky(dir);
  WriteFileBytes(dir.File("pt.po"), "msgid \"\"\nmsgstr \"\"\n\"Language: pt_BR\\n\"\n\n"
                                    "msgctxt \"SCORE\"\nmsgid \"%d points (%5.2f%%)\"\nmsgstr \"%d pontos (%5.2f%%)\"\n");
  RunResult run = RunIn(kImporter, {"--lang", "por", "pt.po"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "strings.por: 0 updated, 1 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 0 skipped\n");
  // Made from the reference's layout: its comments and CR LF line ends.
  EXPECT_EQ(ReadFileBytes(dir.File("strings.por")),
            SourceFileBytes(u"; Tricky strings\r\n\r\nSTR_SCORE\r\n%d pontos (%5.2f%%)\r\n$\r\n"));
}

TEST(ImportStringsTest, TranslationsNotTakenUnlessAsked) {
  ScratchDir dir;
  WriteTricky(dir);
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  Tool({"set", "fre.po", "QUIT_CONFIRM", "Quitter ?"}, dir);
  Tool({"source", "fre.po", "QUIT_CONFIRM", "Quit now?"}, dir);   // made from an older reference
  Tool({"set", "fre.po", "PATH", "Sauvegardes"}, dir);
  Tool({"fuzzy", "fre.po", "PATH"}, dir);                        // the translator is not sure
  Tool({"set", "fre.po", "SCORE", "%s points"}, dir);             // a placeholder lost
  const std::string po = ReadFileBytes(dir.File("fre.po"));
  WriteFileBytes(dir.File("fre.po"), po + "\nmsgctxt \"NOT_THERE\"\nmsgid \"x\"\nmsgstr \"y\"\n");
  const size_t stale = po.find("msgctxt \"QUIT_CONFIRM\"");
  const size_t stale_line = 1 + std::count(po.begin(), po.begin() + stale, '\n');
  const size_t score_line = 1 + std::count(po.begin(), po.begin() + po.find("msgctxt \"SCORE\""), '\n');
  const size_t fuzzy_line = 1 + std::count(po.begin(), po.begin() + po.find("msgctxt \"PATH\""), '\n');
  const size_t last_line = 2 + std::count(po.begin(), po.end(), '\n');

  RunResult run = RunIn(kImporter, {"fre.po"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "fre.po:" + std::to_string(stale_line) +
                ":1: warning: stale translation of 'QUIT_CONFIRM': the text in strings.eng has "
                "changed since the export; not taken (--accept-stale takes it)\n"
                "fre.po:" + std::to_string(score_line) +
                ":1: warning: placeholders of 'SCORE' differ from the reference: %s here, %d %5.2f "
                "in strings.eng; skipped (--force takes it)\n"
                "fre.po:" + std::to_string(fuzzy_line) +
                ":1: warning: the translation of 'PATH' is marked as needing work (fuzzy); not "
                "taken (--include-fuzzy takes it)\n"
                "fre.po:" + std::to_string(last_line) +
                ":1: warning: 'NOT_THERE' is not an identifier of strings.eng; skipped\n");
  EXPECT_EQ(run.out,
            "strings.fre: 0 updated, 0 added, 3 unchanged, 4 untranslated, 1 stale, 1 fuzzy, 2 skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kTrickyFrench));

  run = RunIn(kImporter, {"--accept-stale", "--include-fuzzy", "--force", "fre.po"}, dir);
  EXPECT_EQ(run.status, 1);  // the unknown identifier is still skipped
  EXPECT_EQ(run.out,
            "strings.fre: 1 updated, 2 added, 3 unchanged, 4 untranslated, 0 stale, 0 fuzzy, 1 skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"; French\nSTR_MENU_START\nNouvelle partie\nSTR_QUIT_CONFIRM\nQuitter ?\n"
                            u"STR_SCORE\n%s points\nSTR_PATH\nSauvegardes\n"
                            u"STR_CAF\u00C9\nCaf\u00E9 \u2615 \u4E2D\u6587 \U0001F3AE fr\n"
                            u"STR_OLD_ONLY_FR\nAncien texte\nSTR_CR\nun\\rdeux\n$\n"));
}

TEST(ImportStringsTest, CommandLine) {
  ScratchDir dir;
  WriteTricky(dir);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // its first line; the status is 2
  };
  const std::vector<Case> cases = {
      {{}, "importstrings: no translation file given"},
      {{"--bogus", "x.po"}, "importstrings: unknown option '--bogus'"},
      {{"--lang"}, "importstrings: --lang needs a value"},
      {{"--lang=a/b", "x.po"}, "importstrings: --lang needs a language extension such as fre, not 'a/b'"},
      {{"--reference", "pol", "x.po"}, "importstrings: cannot read the reference 'strings.pol': No such file or directory"},
      {{"missing.po"}, "missing.po: error: cannot read the file: No such file or directory"},
  };
  for (const Case& c : cases) {
    RunResult run = RunIn(kImporter, c.args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  EXPECT_EQ(RunIn(kImporter, {"--version"}, dir).out, "importstrings 0.2.0\n");
  RunResult help = RunIn(kImporter, {"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: importstrings [options] FILE...");
}

}  // namespace
