// End to end: the built importstrings on fixture folders, with files that
// exportstrings wrote and translate-toolkit edited; the language's file
// compared byte for byte after each import, and the tables buildstrings
// makes of it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interchange_fixture.h"
#include "table/table_reader.h"

namespace {

// Runs the built tools in scratch folders the way a translator would: export a language, edit the
// file with translate-toolkit or write it by hand, import it, then compare status, both output
// streams and the bytes of the language's file. Across the tests, status 0 means that all was
// taken, 1 that something was held back or skipped, 2 that the run failed. Most refusals go
// through a snapshot of the folder, which must be the same afterwards. Expected line and column
// numbers are counted from the literal inputs, so a changed input moves them.
const std::string kChecker = CHECKSTRINGS_PATH;

// Changes the first occurrence and leaves later ones alone, which the test of a repeated
// identifier relies on. The text to replace has to occur: the expectation is there to catch a
// fixture that has changed under a test.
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
  // Keys are the table's single-byte strings, so CAFÉ is looked up with the byte C9, while values
  // stay UTF-16. Should a key come twice, the later value would replace the earlier one in the
  // map.
  std::map<std::string, std::u16string> strings;
  for (size_t i = 0; i < entries.size(); ++i)
    strings[std::string(entries.Key(i))] = std::u16string(entries.Value(i));
  return strings;
}

// Exports the language, imports the untouched file and expects nothing to change but the
// translation state. The format has to be po or xliff; whatever is not po is looked for under
// .xlf.
void ExpectRoundTrip(const ScratchDir& dir, const std::string& language, const char* format) {
  SCOPED_TRACE(language + " " + format);
  const std::string name = "strings." + language;
  const std::string before = ReadFileBytes(dir.File(name));
  const std::string file = language + (std::string(format) == "po" ? ".po" : ".xlf");
  ASSERT_EQ(RunIn(kExporter, {"--format", format, language}, dir).status, 0);
  // Listed after the export, so the exported file is already part of it and the import alone
  // answers for a difference.
  std::vector<std::string> listing = ListDir(dir.path);
  RunResult run = RunIn(kImporter, {file}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The 14 characters after the name are ": 0 updated, 0", which reaches the count of added
  // strings. The counts behind it differ between the languages and are not compared.
  EXPECT_EQ(run.out.compare(0, name.size() + 14, name + ": 0 updated, 0"), 0) << run.out;
  EXPECT_EQ(ReadFileBytes(dir.File(name)), before);
  // No file left behind; the translation state beside the sources now
  // records the whole language as current.
  if (std::find(listing.begin(), listing.end(), "translation-state.txt") == listing.end())
    listing.insert(std::upper_bound(listing.begin(), listing.end(), "translation-state.txt"),
                   "translation-state.txt");
  // The state file was put in at its sorted place, since the two lists are compared in order. In a
  // folder that already has one, as after an earlier language, the list stays as it was.
  EXPECT_EQ(ListDir(dir.path), listing);
  const std::string statistics = RunIn(kChecker, {"--statistics"}, dir).out;
  const size_t line = statistics.find(name + ": ");
  ASSERT_NE(line, std::string::npos) << statistics;
  // Cut down to this language's line, because the counts of other languages in the folder are not
  // at stake here.
  const std::string counts = statistics.substr(line, statistics.find('\n', line) - line);
  // The blank before the 0 matters: without it a count such as 10 stale would match as well.
  EXPECT_NE(counts.find(" 0 stale, "), std::string::npos) << counts;
  EXPECT_NE(counts.find(" 0 unrecorded;"), std::string::npos) << counts;
}

TEST(ImportStringsTest, AnUntouchedExportImportsToTheSameBytes) {
  for (const char* format : {"po", "xliff"}) {
    // A new folder for each format, so the second round does not start from the state and the
    // files of the first. The example languages below share one folder within a format.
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
  // The fixture has 10 units, 4 of them translated alike and 6 untranslated. Editing one moves it
  // from unchanged to updated, which leaves 3; translating a new one moves it from untranslated to
  // added, which leaves 5.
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
    // The extension of the output name chooses the format here, as no --format is given.
    ASSERT_EQ(RunIn(kExporter, {"-o", c.file, "fre"}, dir).status, 0);
    ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
    // Tables are built before and after the import, so the test also sees whether the changed
    // source still reads as the text the translator typed.
    const auto before = TableStrings(dir.File("bstrings.fre"));
    Tool({"set", c.file, c.id, c.text}, dir);
    RunResult run = RunIn(kImporter, {c.file}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.summary);
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(c.expected));
    ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
    auto after = TableStrings(dir.File("bstrings.fre"));
    // Widens char by char, which is right for ASCII only; a case with other letters would need a
    // real conversion.
    std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(after[c.id], text);
    // With the edited key out of both maps, the rest must be equal. For the added string the
    // second erase finds nothing, which does no harm.
    after.erase(c.id);
    auto unchanged = before;
    unchanged.erase(c.id);
    EXPECT_EQ(after, unchanged);
  }
}

TEST(ImportStringsTest, XliffMadeFromThePoByPo2xliffImportsTheSame) {
  ScratchDir viaPo, viaXliff;
  // Both folders get the same edits, so a difference in the results can come from the conversion
  // alone.
  for (const ScratchDir* dir : {&viaPo, &viaXliff}) {
    WriteTricky(*dir);
    ASSERT_EQ(RunIn(kExporter, {"fre"}, *dir).status, 0);
    Tool({"set", "fre.po", "MENU_START", "Nouveau jeu"}, *dir);
    Tool({"set", "fre.po", "PATH", "Sauvegardes\\slot1.sav"}, *dir);
    Tool({"fuzzy", "fre.po", "SCORE"}, *dir);
  }
  // Converted in one folder only; the other imports the PO file as it is.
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
  // Keeps the comparison above from passing because neither import changed anything.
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
    // A valid file goes into the same run, before the bad one. An importer that wrote file by file
    // would have dealt with it before it met the error.
    ASSERT_EQ(RunIn(kExporter, {"-o", "good.xlf", "fre"}, dir).status, 0);
    WriteFileBytes(dir.File(c.file), c.bytes);
    const std::vector<std::string> listing = ListDir(dir.path);
    // A good file beside it is not taken either.
    RunResult run = RunIn(kImporter, {"good.xlf", c.file}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.error);
    // The search starts before the final line feed and so finds the one that ends the line before;
    // the text after that is the last line. With a single line nothing is found, npos + 1 is 0,
    // and the whole text is taken.
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
              "importstrings: nothing written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kTrickyFrench));
    // The bad file was already there when the list was made, so a new name could only come from
    // the importer, such as a temporary file.
    EXPECT_EQ(ListDir(dir.path), listing);
  }
}

TEST(ImportStringsTest, TheLanguageOption) {
  ScratchDir dir;
  WriteTricky(dir);
  WriteFileBytes(dir.File("pt.po"), "msgid \"\"\nmsgstr \"\"\n\"Language: pt_BR\\n\"\n\n"
                                    "msgctxt \"SCORE\"\nmsgid \"%d points (%5.2f%%)\"\nmsgstr \"%d pontos (%5.2f%%)\"\n");
  // The header says pt_BR, which is none of the known languages; the option overrides it and names
  // a strings file that does not exist yet. Units that the PO file lacks are not counted as
  // untranslated.
  RunResult run = RunIn(kImporter, {"--lang", "por", "pt.po"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "strings.por: 0 updated, 1 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 0 skipped\n");
  // Made from the reference's layout: its comments and CR LF line ends.
  EXPECT_EQ(ReadFileBytes(dir.File("strings.por")),
            SourceFileBytes(u"; Tricky strings\r\n\r\nSTR_SCORE\r\n%d pontos (%5.2f%%)\r\n$\r\n"));
}

// Four units that must be held back, each for another reason, go into one file. The first import
// leaves strings.fre as it was; the second asks for them by option, and just the unknown
// identifier stays out.
TEST(ImportStringsTest, TranslationsNotTakenUnlessAsked) {
  ScratchDir dir;
  WriteTricky(dir);
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  Tool({"set", "fre.po", "QUIT_CONFIRM", "Quitter ?"}, dir);
  Tool({"source", "fre.po", "QUIT_CONFIRM", "Quit now?"}, dir);   // made from an older reference
  Tool({"set", "fre.po", "PATH", "Sauvegardes"}, dir);
  Tool({"fuzzy", "fre.po", "PATH"}, dir);                        // the translator is not sure
  Tool({"set", "fre.po", "SCORE", "%s points"}, dir);             // a placeholder lost
  // Read after all the edits, because the line numbers below are counted in this text.
  const std::string po = ReadFileBytes(dir.File("fre.po"));
  WriteFileBytes(dir.File("fre.po"), po + "\nmsgctxt \"NOT_THERE\"\nmsgid \"x\"\nmsgstr \"y\"\n");
  const size_t stale = po.find("msgctxt \"QUIT_CONFIRM\"");
  // A line number is one more than the line feeds before the place. The warnings are expected in
  // the order of the file, not in the order of the edits above.
  const size_t stale_line = 1 + std::count(po.begin(), po.begin() + stale, '\n');
  const size_t score_line = 1 + std::count(po.begin(), po.begin() + po.find("msgctxt \"SCORE\""), '\n');
  const size_t fuzzy_line = 1 + std::count(po.begin(), po.begin() + po.find("msgctxt \"PATH\""), '\n');
  // The appended text begins with a line feed, which makes a blank line, so its msgctxt is two
  // lines past the last line feed of the old text.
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
  // The ten units of the fixture and the unknown one make 11: 3 + 4 + 1 + 1 + 2. The lost
  // placeholder is counted as skipped, not as fuzzy.
  EXPECT_EQ(run.out,
            "strings.fre: 0 updated, 0 added, 3 unchanged, 4 untranslated, 1 stale, 1 fuzzy, 2 skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kTrickyFrench));

  run = RunIn(kImporter, {"--accept-stale", "--include-fuzzy", "--force", "fre.po"}, dir);
  EXPECT_EQ(run.status, 1);  // the unknown identifier is still skipped
  // SCORE had a French text and is updated; QUIT_CONFIRM and PATH had none and are added.
  EXPECT_EQ(run.out,
            "strings.fre: 1 updated, 2 added, 3 unchanged, 4 untranslated, 0 stale, 0 fuzzy, 1 skipped\n");
  // The added strings stand among the others, QUIT_CONFIRM after MENU_START and PATH after SCORE,
  // and not at the end. The comment and the strings that were not touched keep their places.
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
      {{"--lang"}, "importstrings: --lang needs a language"},
      {{"--lang=a/b", "x.po"}, "importstrings: --lang needs a language extension such as fre, not 'a/b'"},
      {{"--reference", "pol", "x.po"}, "importstrings: cannot read the reference 'strings.pol': No such file or directory"},
      {{"missing.po"}, "missing.po: error: cannot read the file: No such file or directory"},
  };
  // One folder serves all the cases, since a run that ends with status 2 here has nothing to
  // write.
  for (const Case& c : cases) {
    RunResult run = RunIn(kImporter, c.args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  // The number is spelled out, so a new version of the tool needs a change here.
  EXPECT_EQ(RunIn(kImporter, {"--version"}, dir).out, "importstrings 0.2.0\n");
  RunResult help = RunIn(kImporter, {"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: importstrings [options] FILE...");
}

// ---- What must not be written to, and what must not be taken ----

// The folder as it was: every name, and the bytes of the strings files.
struct Snapshot {
  // Takes the names first and then reads the regular files whose name starts with "strings.". Take
  // it after the last change a test makes itself, or that change would count as the importer's.
  explicit Snapshot(const ScratchDir& dir) : dir(dir), names(ListDir(dir.path)) {
    for (const std::string& name : names) {
      struct stat info;
      // stat follows links, so a linked strings file is read as well. A folder or a loop of links
      // under such a name is kept by name alone, as there are no bytes to read.
      if (name.compare(0, 8, "strings.") == 0 && stat(dir.File(name).c_str(), &info) == 0 &&
          S_ISREG(info.st_mode))
        bytes[name] = ReadFileBytes(dir.File(name));
    }
  }
  // Other files, such as an exported fre.po, are compared by name but not by content; a test that
  // cares about their bytes has to compare them itself.
  void ExpectUnchanged() const {
    EXPECT_EQ(ListDir(dir.path), names);
    for (const auto& file : bytes)
      EXPECT_EQ(ReadFileBytes(dir.File(file.first)), file.second) << file.first;
  }
  // A reference, so the folder must outlive the snapshot.
  const ScratchDir& dir;
  std::vector<std::string> names;
  std::map<std::string, std::string> bytes;
};

// Imports `args` in `dir`, which must be refused with `err` on standard
// error (the first lines, before "nothing written") and leave the folder as
// it was.
void ExpectRefused(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& err) {
  // Comes before the run and after all the preparation of the caller.
  Snapshot before(dir);
  RunResult run = RunIn(kImporter, args, dir);
  EXPECT_EQ(run.status, 2);
  // The whole of standard error is compared, so err has to bring its own line feed, and a line too
  // many fails as well.
  EXPECT_EQ(run.err, err + "importstrings: nothing written\n");
  EXPECT_EQ(run.out, "");
  before.ExpectUnchanged();
}

// Imports `file` in `dir`, which must go in whole and leave strings.fre as `expected`.
void ExpectImportedAs(const ScratchDir& dir, const std::string& file, const std::u16string& expected) {
  RunResult run = RunIn(kImporter, {file}, dir);
  // Status 0 also says that no unit was held back or skipped.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(expected));
}

TEST(ImportStringsTest, AStringsFileInAnotherEncodingIsNotWrittenTo) {
  struct Case {
    const char* name;
    const char* file;  // strings.fre or strings.eng
    std::string bytes;
    std::string err;
  };
  const std::string utf8 = "; French\nSTR_MENU_START\nNouvelle partie\n$\n";
  // The closing line is part of the text here, because an unreadable reference ends the run
  // without it. That is why this test compares the whole output itself and does not use
  // ExpectRefused.
  const std::string tail = "; it is not written to\nimportstrings: nothing written\n";
  // The UTF-16BE bytes hold NULs, so their length is given: 2 for the mark and 16 for eight
  // characters. Without it the string would end at the first NUL.
  const std::vector<Case> cases = {
      {"UTF-8", "strings.fre", utf8,
       "strings.fre: error: it looks like UTF-8 text, not UTF-16LE, and buildstrings does not "
       "read it either" + tail},
      {"UTF-8 with its mark", "strings.fre", "\xEF\xBB\xBF" + utf8,
       "strings.fre: error: it looks like UTF-8 text, not UTF-16LE, and buildstrings does not "
       "read it either" + tail},
      {"UTF-16BE", "strings.fre", std::string("\xFE\xFF\0S\0T\0R\0_\0A\0\n\0x\0\n", 18),
       "strings.fre: error: it looks like UTF-16BE text, not UTF-16LE, and buildstrings does not "
       "read it either" + tail},
      {"the reference in UTF-8", "strings.eng", "STR_MENU_START\r\nNew Game\r\n",
       "importstrings: cannot read the reference 'strings.eng': it looks like UTF-8 text, not "
       "UTF-16LE, and buildstrings does not read it either\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
    Tool({"set", "fre.po", "PATH", "Sauvegardes"}, dir);
    // Written last, because the export before it needs both strings files in order. The edit of
    // PATH gives the import something to write, so an unchanged file is no accident.
    WriteFileBytes(dir.File(c.file), c.bytes);
    Snapshot before(dir);
    RunResult run = RunIn(kImporter, {"fre.po"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    before.ExpectUnchanged();
  }
}

// A French XLIFF file with one unit whose target is `target` as written.
std::string XliffWithTarget(const std::string& target) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
         "<file original=\"strings.eng\" source-language=\"en\" target-language=\"fr\" "
         "datatype=\"plaintext\"><body>\n"
         "<trans-unit id=\"MENU_START\"><source>New Game</source><target>" +
         target + "</target></trans-unit>\n</body></file></xliff>\n";
}

TEST(ImportStringsTest, WhatXmlDoesNotAllowIsAnErrorAtItsPlace) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // the first line on standard error
  };
  const std::string head = XliffWithTarget("@");
  // The @ marks where the target text goes; cutting the document there lets a case put in any
  // bytes, or change what stands around them.
  const std::string before = head.substr(0, head.find('@'));
  const std::string after = head.substr(head.find('@') + 1);
  auto target = [&](const std::string& text) { return before + text + after; };
  const std::vector<Case> cases = {
      {"a reference to NUL", target("x &#0; y"), "fre.xlf:4:64: error: malformed XML: &#0; names no XML character"},
      {"a reference to a control character", target("&#1;"), "fre.xlf:4:62: error: malformed XML: &#1; names no XML character"},
      {"a reference to U+FFFE", target("a&#xFFFE;"), "fre.xlf:4:63: error: malformed XML: &#xFFFE; names no XML character"},
      {"a reference to a surrogate", target("&#xD800;"), "fre.xlf:4:62: error: malformed XML: &#xD800; names no XML character"},
      {"an ampersand without its semicolon", target("&amp x"),
       "fre.xlf:4:62: error: malformed XML: '&' starts no reference (&amp; stands for the character)"},
      {"a lone ampersand", target("Q & A"),
       "fre.xlf:4:64: error: malformed XML: '&' starts no reference (&amp; stands for the character)"},
      {"an entity of HTML", target("a&nbsp;b"),
       "fre.xlf:4:63: error: malformed XML: the entity &nbsp; is not defined (XML has &lt; &gt; &amp; &apos; &quot;)"},
      {"a NUL byte", target(std::string("x\0y", 3)), "fre.xlf:4:63: error: malformed XML: U+0000 is not allowed in XML"},
      {"a control character", target("x\x01y"), "fre.xlf:4:63: error: malformed XML: U+0001 is not allowed in XML"},
      {"bytes that are no UTF-8", target("caf\xE9"), "fre.xlf:4:65: error: malformed XML: not UTF-8 text"},
      {"]]> in text", target("a]]>b"), "fre.xlf:4:63: error: malformed XML: ']]>' outside a CDATA section"},
      {"'<' in an attribute", before + "x" + after.substr(0, after.find("</body>")) +
                                  "<trans-unit id=\"a<b\"><source>s</source></trans-unit>\n</body></file></xliff>\n",
       "fre.xlf:5:18: error: malformed XML: '<' in an attribute value"},
      {"an attribute given twice", target("x") .replace(target("x").find("id=\"MENU_START\""), 15,
                                                        "id=\"MENU_START\" id=\"QUIT\""),
       "fre.xlf:4:29: error: malformed XML: attribute 'id' given twice"},
      {"text after the root", head + "and more\n", "fre.xlf:6:1: error: malformed XML: text outside the root element"},
      {"a second root", head + "<xliff/>\n", "fre.xlf:6:1: error: malformed XML: a second root element <xliff>"},
      {"a declaration after a space", " " + head, "fre.xlf:1:2: error: malformed XML: an XML declaration that is not at the start"},
      {"two dashes in a comment", target("x<!-- a -- b -->"), "fre.xlf:4:70: error: malformed XML: '--' inside a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    // A second parser has to reject the same bytes, which shows that the case breaks a rule of XML
    // and not just a habit of this importer.
    WriteFileBytes(dir.File("fre.xlf"), c.bytes);
    // What xmllint rejects.
    EXPECT_NE(RunIn(kXmllint, {"--noout", "fre.xlf"}, dir).status, 0);
    ExpectRefused(dir, {"fre.xlf"}, c.error + "\n");
  }
  // The same texts written right are taken as they read.
  ScratchDir dir;
  WriteTricky(dir);
  // The counterpart to the errors above: an escaped ampersand and references in decimal and
  // hexadecimal, one of them beyond the 16-bit range, which becomes a surrogate pair in the
  // strings file.
  WriteFileBytes(dir.File("fre.xlf"), target("x &amp; y&#xA0;&#233;&lt;&#x1F3AE;"));
  EXPECT_EQ(RunIn(kXmllint, {"--noout", "fre.xlf"}, dir).status, 0);
  ExpectImportedAs(dir, "fre.xlf",
                   Replaced(kTrickyFrench, u"Nouvelle partie", u"x & y\u00A0\u00E9<\U0001F3AE"));
}

TEST(ImportStringsTest, ANulInAPoFileIsAnErrorNotTheEndOfItsString) {
  struct Case {
    const char* name;
    std::string msgstr;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a NUL byte", std::string("\"a\0b\"", 5), "fre.po:8:10: error: a NUL byte, which PO cannot carry"},
      {"an octal escape", "\"a\\0b\"", "fre.po:8:10: error: an escape that makes a NUL character, which PO cannot carry"},
      {"a long octal escape", "\"a\\000b\"", "fre.po:8:10: error: an escape that makes a NUL character, which PO cannot carry"},
      {"a hex escape", "\"a\\x00\"", "fre.po:8:10: error: an escape that makes a NUL character, which PO cannot carry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    WriteFileBytes(dir.File("fre.po"),
                   kPoHeader + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr " + c.msgstr + "\n");
    ExpectRefused(dir, {"fre.po"}, c.error + "\n");
  }
}

TEST(ImportStringsTest, ARepeatedIdentifierKeepsBothLines) {
  // The language has STR_MENU_START twice: the first goes out, the second
  // stays as it is through a round trip and an edit.
  const std::u16string french =
      u"STR_MENU_START\nNouvelle partie\nSTR_SCORE\n%d points (%5.2f%%)\n"
      u"; the same again\nSTR_MENU_START\nUne autre partie\n$\n";
  // Both formats go the same way: export with a warning, import untouched, then import with an
  // edit.
  for (const char* file : {"fre.po", "fre.xlf"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    WriteTricky(dir);
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(french));
    RunResult exported = RunIn(kExporter, {"-o", file, "fre"}, dir);
    // The file is written all the same; the status of 1 comes with the warning. Its column 5 is
    // where the name begins after STR_.
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err,
              "strings.fre:6:5: warning: identifier 'MENU_START' is defined again; its first "
              "definition, on line 1, is exported, and this one is left as it is\n");
    RunResult untouched = RunIn(kImporter, {file}, dir);
    EXPECT_EQ(untouched.status, 0) << untouched.err;
    // The 27 characters end in the "a" of "added", so both counts before it are known to be 0.
    EXPECT_EQ(untouched.out.compare(0, 27, "strings.fre: 0 updated, 0 a"), 0) << untouched.out;
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(french));
    Tool({"set", file, "MENU_START", "Nouveau jeu"}, dir);
    // The edit changes the first definition alone; "Une autre partie" under the second stays.
    ExpectImportedAs(dir, file, Replaced(french, u"Nouvelle partie", u"Nouveau jeu"));
  }
}

TEST(ImportStringsTest, AnIdentifierOnTheLastLineKeepsItsEmptyValue) {
  // strings.fre ends with an identifier line: a string added after it must
  // not become its value.
  struct Case {
    const char* name;
    std::u16string french;
    // The blank line after the last identifier is its empty value, written out. Without it
    // STR_DOLLAR would be read as the text of STR_CAFÉ.
    std::u16string expected;
    std::u16string lineEnd;  // of the file: CR LF leaves its CR in keys and values
  };
  const std::vector<Case> cases = {
      {"CR LF, without a last line feed", u"STR_MENU_START\r\nNouvelle partie\r\nSTR_CAF\u00C9",
       u"STR_MENU_START\r\nNouvelle partie\r\nSTR_CAF\u00C9\r\n\r\nSTR_DOLLAR\r\n$ vaut\r\n", u"\r"},
      {"LF, with a last line feed", u"STR_MENU_START\nNouvelle partie\nSTR_CAF\u00C9\n",
       u"STR_MENU_START\nNouvelle partie\nSTR_CAF\u00C9\n\nSTR_DOLLAR\n$ vaut\n", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(c.french));
    ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
    // DOLLAR has no French text yet, so it has to be added, and here the place for it is the end
    // of the file.
    Tool({"set", "fre.po", "DOLLAR", "$ vaut"}, dir);
    ExpectImportedAs(dir, "fre.po", c.expected);
    ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
    // Keys are bytes and values are UTF-16, so the carriage return is needed in both kinds of
    // string.
    const std::string cr = c.lineEnd.empty() ? "" : "\r";
    // The whole map is compared: the three keys and no other. In the CR LF case the value of CAFÉ
    // is the lone carriage return of its blank line.
    EXPECT_EQ(TableStrings(dir.File("bstrings.fre")),
              (std::map<std::string, std::u16string>{{"MENU_START" + cr, u"Nouvelle partie" + c.lineEnd},
                                                    {"CAF\xC9" + cr, c.lineEnd},
                                                    {"DOLLAR" + cr, u"$ vaut" + c.lineEnd}}));
  }
}

// Identifiers that look like the numbers converters give their units.
const std::u16string kNumberedEnglish =
    u"STR_1\r\nOne\r\nSTR_2\r\nTwo\r\nSTR_3\r\nThree\r\nSTR_4\r\nFour\r\nSTR_5\r\nFive\r\n$\r\n";
// French has just the first two strings, so the units 3, 4 and 5 are open and a translation that
// lands on the wrong number would show as a new string.
const std::u16string kNumberedFrench = u"STR_1\r\nUn\r\nSTR_2\r\nDeux\r\n$\r\n";

TEST(ImportStringsTest, UnitsFromConvertersFindTheirIdentifiers) {
  // po2xliff numbers its units and keeps the "#:" line; the units land by
  // their line, not on the identifiers 3, 4 and 5.
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kNumberedEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kNumberedFrench));
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  Tool({"set", "fre.po", "1", "Une"}, dir);
  Tool({"set", "fre.po", "5", "Cinq"}, dir);
  ASSERT_EQ(RunIn(kPo2xliff, {"fre.po", "fre.xlf"}, dir).status, 0);
  // Makes sure that the converter really gave out a number that is also an identifier; without
  // that clash the test would prove nothing.
  ASSERT_NE(ReadFileBytes(dir.File("fre.xlf")).find("id=\"3\""), std::string::npos);
  RunResult run = RunIn(kImporter, {"fre.xlf"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // The five units are all accounted for: 1 is updated, 5 added, 2 unchanged, and 3 and 4 are
  // untranslated.
  EXPECT_EQ(run.out,
            "strings.fre: 1 updated, 1 added, 1 unchanged, 2 untranslated, 0 stale, 0 fuzzy, 0 skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"STR_1\r\nUne\r\nSTR_2\r\nDeux\r\nSTR_5\r\nCinq\r\n$\r\n"));

  // xliff2po puts the id in "#:" and writes no msgctxt and no language.
  ScratchDir other;
  WriteTricky(other);
  ASSERT_EQ(RunIn(kExporter, {"-o", "fre.xlf", "fre"}, other).status, 0);
  Tool({"set", "fre.xlf", "PATH", "Sauvegardes\\slot1.sav"}, other);
  ASSERT_EQ(RunIn(kXliff2po, {"fre.xlf", "converted.po"}, other).status, 0);
  const std::string converted = ReadFileBytes(other.File("converted.po"));
  // Checks what the converter wrote before relying on it: PATH has to be found by the "#:" line
  // alone.
  ASSERT_NE(converted.find("#: PATH\nmsgid \"Saves"), std::string::npos);  // no msgctxt
  RunResult noLanguage = RunIn(kImporter, {"converted.po"}, other);
  // A file without a language is refused as a whole; nothing is concluded from its name or from
  // the strings files in the folder.
  EXPECT_EQ(noLanguage.status, 2);
  EXPECT_EQ(noLanguage.err.substr(0, noLanguage.err.find('\n')),
            "converted.po:2:1: error: the file names no language; --lang names the strings file to "
            "import into");
  // Its names are percent-encoded (CAF%C3%89), and the unit kept as obsolete
  // is a unit like any other there: one the reference does not have.
  RunResult withLanguage = RunIn(kImporter, {"--lang", "fre", "converted.po"}, other);
  EXPECT_EQ(withLanguage.status, 1);
  EXPECT_EQ(withLanguage.err, "converted.po:59:1: warning: 'OLD_ONLY_FR' is not an identifier of "
                              "strings.eng; skipped\n");
  EXPECT_EQ(withLanguage.out,
            "strings.fre: 0 updated, 1 added, 4 unchanged, 5 untranslated, 0 stale, 0 fuzzy, 1 skipped\n");
  // PATH is put before CAFÉ, and its backslash, single in the PO file, is doubled as the strings
  // file needs it.
  EXPECT_EQ(ReadFileBytes(other.File("strings.fre")),
            SourceFileBytes(Replaced(kTrickyFrench, u"STR_CAF\u00C9\n",
                                     u"STR_PATH\nSauvegardes\\\\slot1.sav\nSTR_CAF\u00C9\n")));
}

TEST(ImportStringsTest, AUnitIsFoundByItsNameOnlyWhenItHasOne) {
  // A msgctxt that is no identifier is not taken by the "#:" line beside it;
  // a unit without either is named and skipped.
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kNumberedEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kNumberedFrench));
  WriteFileBytes(dir.File("fre.po"),
                 kPoHeader +
                     "#: strings.eng:5\nmsgctxt \"THREE\"\nmsgid \"Three\"\nmsgstr \"Trois\"\n\n"
                     "#: strings.eng:7\nmsgid \"Four\"\nmsgstr \"Quatre\"\n\n"
                     "msgid \"Five\"\nmsgstr \"Cinq\"\n");
  RunResult run = RunIn(kImporter, {"fre.po"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "fre.po:7:1: warning: 'THREE' is not an identifier of strings.eng; skipped\n"
            "fre.po:15:1: warning: the unit of the text 'Five' names no identifier (no msgctxt "
            "and no \"#:\" line); skipped\n");
  // The one added string is STR_4. Units that the PO file does not contain, such as STR_1, are not
  // counted.
  EXPECT_EQ(run.out,
            "strings.fre: 0 updated, 1 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 2 skipped\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"STR_1\r\nUn\r\nSTR_2\r\nDeux\r\nSTR_4\r\nQuatre\r\n$\r\n"));
}

TEST(ImportStringsTest, AUnitThatIsNotApprovedIsFuzzy) {
  ScratchDir dir;
  WriteTricky(dir);
  ASSERT_EQ(RunIn(kExporter, {"-o", "fre.xlf", "fre"}, dir).status, 0);
  Tool({"set", "fre.xlf", "MENU_START", "Nouveau jeu"}, dir);
  std::string xliff = ReadFileBytes(dir.File("fre.xlf"));
  const std::string approved = "id=\"MENU_START\" resname=\"MENU_START\" xml:space=\"preserve\" approved=\"yes\"";
  ASSERT_NE(xliff.find(approved), std::string::npos);
  // The last five characters of the match are "yes" with its quotes. Replacing just those leaves
  // the other attributes of the unit as the exporter wrote them.
  xliff.replace(xliff.find(approved) + approved.size() - 5, 5, "\"no\"");
  WriteFileBytes(dir.File("fre.xlf"), xliff);
  // The target still says that it is translated, so approved="no" is the one thing that can make
  // the unit fuzzy.
  ASSERT_NE(xliff.find("<target state=\"translated\">Nouveau jeu"), std::string::npos);
  // translate-toolkit's own reading of it.
  EXPECT_NE(Tool({"units", "fre.xlf"}, dir).find("[\"MENU_START\", \"New Game\", \"Nouveau jeu\", true, false]"),
            std::string::npos);
  RunResult run = RunIn(kImporter, {"fre.xlf"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "fre.xlf:5:7: warning: the translation of 'MENU_START' is marked as needing work "
            "(fuzzy); not taken (--include-fuzzy takes it)\n");
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kTrickyFrench));
  // The same file goes in whole once fuzzy units are asked for, so it was held back for that
  // reason and no other.
  EXPECT_EQ(RunIn(kImporter, {"--include-fuzzy", "fre.xlf"}, dir).status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(Replaced(kTrickyFrench, u"Nouvelle partie", u"Nouveau jeu")));
}

// ---- Files as real tools write them ----

// The tricky strings exported to `file` with MENU_START translated anew,
// and strings.fre as the import of that file makes it.
const char kNewStart[] = "Nouveau jeu \u00E0 deux";
// Has to spell the same text as kNewStart, here in UTF-16: one string goes into the translation
// file, the other is expected in strings.fre.
const std::u16string kFrenchWithNewStart = Replaced(kTrickyFrench, u"Nouvelle partie", u"Nouveau jeu \u00E0 deux");

void ExportWithNewStart(const ScratchDir& dir, const std::string& file) {
  WriteTricky(dir);
  ASSERT_EQ(RunIn(kExporter, {"-o", file, "fre"}, dir).status, 0);
  Tool({"set", file, "MENU_START", kNewStart}, dir);
}

TEST(ImportStringsTest, XliffInTheEncodingItDeclaresOrItsMarkSays) {
  // xmllint writes the same document in other encodings; each reads the same.
  for (const char* encoding : {"ISO-8859-1", "windows-1252", "UTF-16", "UTF-16BE", "UTF-8"}) {
    SCOPED_TRACE(encoding);
    ScratchDir dir;
    WriteTricky(dir);
    // Latin-1 cannot hold the tricky French's other characters: a file of the five that it can.
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(u"STR_MENU_START\nNouvelle partie\n$\n"));
    // The reference is cut down as well, so that its source texts fit the smaller encodings too
    // and no other unit takes part.
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(u"STR_MENU_START\r\nNew Game\r\n$\r\n"));
    ASSERT_EQ(RunIn(kExporter, {"-o", "fre.xlf", "fre"}, dir).status, 0);
    // The accented letters are the point of the test: read in the wrong encoding they would come
    // out as other characters.
    Tool({"set", "fre.xlf", "MENU_START", "Caf\u00E9 \u00E0 deux"}, dir);
    RunResult encoded = RunIn(kXmllint, {"--encode", encoding, "fre.xlf"}, dir);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    // The file must really have been written anew. For UTF-8 the output may equal the input, so an
    // x is added there to make the two differ in any case.
    ASSERT_NE(encoded.out, ReadFileBytes(dir.File("fre.xlf")) + (std::string(encoding) == "UTF-8" ? "x" : ""));
    WriteFileBytes(dir.File("encoded.xlf"), encoded.out);
    ExpectImportedAs(dir, "encoded.xlf", u"STR_MENU_START\nCaf\u00E9 \u00E0 deux\n$\n");
  }
}

TEST(ImportStringsTest, PoInTheCharsetItsHeaderNames) {
  struct Case {
    const char* name;
    // When this is empty, the pair below is used instead, so a case fills in one or the other.
    std::vector<std::string> convert;  // msgconv's arguments that make converted.po of fre.po
    std::string from, to;              // else a change of its bytes
  };
  const std::vector<Case> cases = {
      {"msgconv to ISO-8859-1", {"-t", "ISO-8859-1", "-o", "converted.po", "fre.po"}, "", ""},
      {"msgconv to CP1252", {"-t", "CP1252", "-o", "converted.po", "fre.po"}, "", ""},
      {"charset=utf8", {}, "charset=UTF-8", "charset=utf8"},
      {"a Language with blanks", {}, "\"Language: fr\\n\"", "\"Language:   fr  \\n\""},
      {"a Language with a carriage return", {}, "\"Language: fr\\n\"", "\"Language: fr\\r\\n\""},
      {"keywords after blanks", {}, "\nmsgctxt", "\n   msgctxt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(u"STR_MENU_START\nNouvelle partie\n$\n"));
    WriteFileBytes(dir.File("strings.eng"),
                   SourceFileBytes(u"STR_MENU_START\r\nNew Game\r\nSTR_QUIT\r\nQuit\r\n$\r\n"));
    ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
    Tool({"set", "fre.po", "MENU_START", "Caf\u00E9 \u00E0 deux"}, dir);
    Tool({"set", "fre.po", "QUIT", "Quitter"}, dir);
    // The fuzzy unit gives a warning with line and column, which shows that places are still right
    // after the change of charset or blanks.
    Tool({"fuzzy", "fre.po", "QUIT"}, dir);
    if (!c.convert.empty()) {
      RunResult converted = RunIn(kMsgconv, c.convert, dir);
      ASSERT_EQ(converted.status, 0) << converted.err;
    } else {
      std::string po = ReadFileBytes(dir.File("fre.po"));
      size_t at;
      // Changes all occurrences and searches from the start after each one, so the new text must
      // not contain the old, or the loop would not end. The keywords with blanks keep to this
      // because the line feed is part of the search.
      while ((at = po.find(c.from)) != std::string::npos)
        po.replace(at, c.from.size(), c.to);
      WriteFileBytes(dir.File("converted.po"), po);
    }
    // Guards against a conversion that changed nothing, for instance because the exporter writes
    // its header in another way.
    ASSERT_NE(ReadFileBytes(dir.File("converted.po")), ReadFileBytes(dir.File("fre.po")));
    // Where the fuzzy unit is, for its report.
    const std::string po = ReadFileBytes(dir.File("converted.po"));
    const size_t quit = po.find("msgctxt \"QUIT\"");
    const size_t line = 1 + std::count(po.begin(), po.begin() + quit, '\n');
    // Counted from the line feed before it: a keyword at the start of its line is in column 1, one
    // after three blanks in column 4.
    const size_t column = quit - po.rfind('\n', quit);
    RunResult run = RunIn(kImporter, {"converted.po"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "converted.po:" + std::to_string(line) + ":" + std::to_string(column) +
                           ": warning: the translation of 'QUIT' is marked as needing work (fuzzy); "
                           "not taken (--include-fuzzy takes it)\n");
    EXPECT_EQ(run.out,
              "strings.fre: 1 updated, 0 added, 0 unchanged, 0 untranslated, 0 stale, 1 fuzzy, 0 skipped\n");
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
              SourceFileBytes(u"STR_MENU_START\nCaf\u00E9 \u00E0 deux\n$\n"));
  }
}

TEST(ImportStringsTest, Xliff20IsRead) {
  ScratchDir dir;
  WriteTricky(dir);
  // The units cover one thing each: a name that goes before the id, a text in several segments
  // inside a group, placeholders kept as data, a segment without a state, and a unit without a
  // target.
  WriteFileBytes(dir.File("fre.xlf"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"fr\">\n"
                 "  <file id=\"f1\">\n"
                 "    <unit id=\"u1\" name=\"MENU_START\">\n"
                 "      <segment state=\"translated\"><source>New Game</source><target>Nouveau jeu</target></segment>\n"
                 "    </unit>\n"
                 "    <group id=\"g\"><unit id=\"QUIT_CONFIRM\">\n"
                 "      <segment state=\"final\"><source>Quit?\n</source><target>Quitter ?\n</target></segment>\n"
                 "      <ignorable><source>Unsaved progress </source><target>La partie </target></ignorable>\n"
                 "      <segment state=\"reviewed\"><source>is lost.</source><target>est perdue.</target></segment>\n"
                 "    </unit></group>\n"
                 "    <unit id=\"u3\" name=\"SCORE\">\n"
                 "      <originalData><data id=\"d1\">%d</data><data id=\"d2\">%5.2f</data></originalData>\n"
                 "      <segment state=\"translated\"><source><ph id=\"1\" dataRef=\"d1\"/> points (<ph id=\"2\" dataRef=\"d2\"/>%%)</source>"
                 "<target><ph id=\"1\" dataRef=\"d1\"/> pts (<ph id=\"2\" dataRef=\"d2\"/>%%)</target></segment>\n"
                 "    </unit>\n"
                 "    <unit id=\"PATH\">\n"
                 "      <segment><source>Saves\\slot1.sav</source><target>Sauvegardes\\slot1.sav</target></segment>\n"
                 "    </unit>\n"
                 "    <unit id=\"u5\" name=\"DOLLAR\">\n"
                 "      <segment state=\"translated\"><source>$ is a value</source></segment>\n"
                 "    </unit>\n"
                 "  </file>\n"
                 "</xliff>\n");
  EXPECT_EQ(RunIn(kXmllint, {"--noout", "fre.xlf"}, dir).status, 0);
  RunResult run = RunIn(kImporter, {"fre.xlf"}, dir);
  EXPECT_EQ(run.status, 1);  // the segment without a state is still "initial"
  EXPECT_EQ(run.err,
            "fre.xlf:18:5: warning: the translation of 'PATH' is marked as needing work (fuzzy); "
            "not taken (--include-fuzzy takes it)\n");
  // MENU_START and SCORE are updated, QUIT_CONFIRM is added, DOLLAR has no target and PATH is
  // fuzzy. Strings that the file does not mention are not counted.
  EXPECT_EQ(run.out,
            "strings.fre: 2 updated, 1 added, 0 unchanged, 1 untranslated, 0 stale, 1 fuzzy, 0 skipped\n");
  // Segments and the ignorable part between them are joined in order into one value, with the line
  // feed written as an escape. The placeholders are back as %d and %5.2f.
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"; French\nSTR_MENU_START\nNouveau jeu\n"
                            u"STR_QUIT_CONFIRM\nQuitter ?\\nLa partie est perdue.\n"
                            u"STR_SCORE\n%d pts (%5.2f%%)\n"
                            u"STR_CAF\u00C9\nCaf\u00E9 \u2615 \u4E2D\u6587 \U0001F3AE fr\nSTR_OLD_ONLY_FR\nAncien texte\n"
                            u"STR_CR\nun\\rdeux\n$\n"));
}

TEST(ImportStringsTest, InlineCodesAreTakenWhenTheReferenceTellsTheirText) {
  ScratchDir dir;
  // There is no strings.fre in this folder, so each unit that is taken counts as added and the new
  // file gets the reference's CR LF line ends.
  WriteFileBytes(dir.File("strings.eng"),
                 SourceFileBytes(u"STR_HELLO\r\nHello, %s!\r\nSTR_BOLD\r\nPress <b>Start</b> now\r\n"
                                 u"STR_POINTS\r\n%d points\r\nSTR_SEGMENTS\r\nOne. Two.\r\n"
                                 u"STR_UNKNOWN\r\nNo codes\r\nSTR_SUB\r\nA <i>note</i>\r\n$\r\n"));
  const std::string unit = "<trans-unit id=\"";
  // An empty code gets its text by laying the source against the reference: "Hello, %s!" makes the
  // first x stand for %s, and the g around Start stand for the b tags. A ph brings its own text,
  // and the segment marks just wrap theirs. Code 9 does not occur in its source, so nothing tells
  // its text.
  WriteFileBytes(dir.File("fre.xlf"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                 "<file original=\"strings.eng\" source-language=\"en\" target-language=\"fr\" datatype=\"plaintext\"><body>\n" +
                     unit + "HELLO\"><source>Hello, <x id=\"1\"/>!</source><target>Bonjour, <x id=\"1\"/> !</target></trans-unit>\n" +
                     unit + "BOLD\"><source>Press <g id=\"1\">Start</g> now</source>"
                            "<target>Appuyez sur <g id=\"1\">D\xC3\xA9marrer</g></target></trans-unit>\n" +
                     unit + "POINTS\"><source><ph id=\"1\">%d</ph> points</source>"
                            "<target><ph id=\"1\">%d</ph> points (fr)</target></trans-unit>\n" +
                     unit + "SEGMENTS\"><source><mrk mtype=\"seg\" mid=\"1\">One.</mrk> <mrk mtype=\"seg\" mid=\"2\">Two.</mrk></source>"
                            "<target><mrk mtype=\"seg\" mid=\"1\">Un.</mrk> <mrk mtype=\"seg\" mid=\"2\">Deux.</mrk></target></trans-unit>\n" +
                     unit + "UNKNOWN\"><source>No codes</source><target>Pas de <x id=\"9\"/> codes</target></trans-unit>\n" +
                     unit + "SUB\"><source>A <bpt id=\"1\">&lt;i&gt;</bpt>note<ept id=\"1\">&lt;/i&gt;</ept></source>"
                            "<target>Une <bpt id=\"1\">&lt;i<sub>x</sub>&gt;</bpt>note<ept id=\"1\">&lt;/i&gt;</ept></target></trans-unit>\n"
                     "</body></file></xliff>\n");
  EXPECT_EQ(RunIn(kXmllint, {"--noout", "fre.xlf"}, dir).status, 0);
  RunResult run = RunIn(kImporter, {"fre.xlf"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "fre.xlf:8:1: warning: the translation of 'UNKNOWN' cannot be taken as text: its "
            "<target> holds the inline code <x id=\"9\"/>, which its <source> does not tie to the "
            "text of the reference; skipped\n"
            "fre.xlf:9:1: warning: the translation of 'SUB' cannot be taken as text: its <target> "
            "holds a <sub> inside a <bpt>; skipped\n");
  EXPECT_EQ(run.out,
            "strings.fre: 0 updated, 4 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 2 skipped\n");
  // The two refused strings are left out altogether and do not appear with an empty or a partial
  // text.
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")),
            SourceFileBytes(u"STR_HELLO\r\nBonjour, %s !\r\nSTR_BOLD\r\nAppuyez sur <b>D\u00E9marrer</b>\r\n"
                            u"STR_POINTS\r\n%d points (fr)\r\nSTR_SEGMENTS\r\nUn. Deux.\r\n$\r\n"));
}

TEST(ImportStringsTest, AFileThatIsNeitherPoNorXliffIsNamedInOneLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string err;
  };
  ScratchDir dir;
  WriteTricky(dir);
  // The table is built and the PO file exported just to get real bytes of both kinds; neither file
  // is what the importer is given.
  ASSERT_EQ(RunIn(kBuilder, {}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  const std::string po = ReadFileBytes(dir.File("fre.po"));
  std::u16string units;
  // Goes through unsigned char, because a byte above 7F in a signed char would widen to a wrong
  // character.
  for (char c : po.substr(0, 200))
    units += static_cast<unsigned char>(c);
  const std::vector<Case> cases = {
      {"a source string file", SourceFileBytes(kTrickyFrench),
       "given.txt: error: this is a source string file (UTF-16LE text with STR_ identifiers), not "
       "a PO or XLIFF file: importstrings takes the files that exportstrings writes\n"},
      {"a string table", ReadFileBytes(dir.File("bstrings.fre")),
       "given.txt: error: this is a binary string table, as buildstrings writes them, not a PO or "
       "XLIFF file\n"},
      {"a PO file in UTF-16", SourceFileBytes(units),
       "given.txt: error: this is UTF-16LE text that is no XLIFF; a PO file is read in UTF-8 or the "
       "charset its header names\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File("given.txt"), c.bytes);
    // The name given.txt tells nothing about the format, so the answer has to come from the
    // content. Comparing all of standard error shows that a wrong kind of file gives one line and
    // not a list of syntax errors.
    ExpectRefused(dir, {"given.txt"}, c.err);
  }
}

// ---- Links, modes and owners ----

TEST(ImportStringsTest, LinksAndModesAreKept) {
  ScratchDir dir;
  ExportWithNewStart(dir, "fre.po");
  // strings.fre is a link to a file of another folder, with mode 0640 and
  // (as root) another owner.
  ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0755), 0);
  ASSERT_EQ(rename(dir.File("strings.fre").c_str(), dir.File("shared/strings.fre").c_str()), 0);
  // The target of the link is relative and so is read from the folder of the link, not from where
  // the importer runs.
  ASSERT_EQ(symlink("shared/strings.fre", dir.File("strings.fre").c_str()), 0);
  ASSERT_EQ(chmod(dir.File("shared/strings.fre").c_str(), 0640), 0);
  // Only root may give a file away, so the owner is set and checked just then; link and mode are
  // checked for all users.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.File("shared/strings.fre").c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  }
  RunResult run = RunIn(kImporter, {"fre.po"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info;
  // lstat looks at the link itself. An importer that put its new file over the name would have
  // turned the link into a regular file.
  ASSERT_EQ(lstat(dir.File("strings.fre").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFileBytes(dir.File("shared/strings.fre")), SourceFileBytes(kFrenchWithNewStart));
  ASSERT_EQ(stat(dir.File("shared/strings.fre").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, kUnprivilegedUser);
  }
  // A temporary file made beside the real one must be gone after the write.
  EXPECT_EQ(ListDir(dir.File("shared")), std::vector<std::string>{"strings.fre"});

  // The exported file through its link as well.
  ASSERT_EQ(rename(dir.File("fre.po").c_str(), dir.File("shared/fre.po").c_str()), 0);
  ASSERT_EQ(symlink("shared/fre.po", dir.File("fre.po").c_str()), 0);
  // The exporter now writes over a link in its turn and must treat it the same way.
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  ASSERT_EQ(lstat(dir.File("fre.po").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_NE(ReadFileBytes(dir.File("shared/fre.po")).find(kNewStart), std::string::npos);
}

TEST(ImportStringsTest, AFileWithHardLinksIsNotReplaced) {
  // A new file in its place would part it from its other name, which would
  // keep the old text: nothing is written, and both names say so.
  for (const char* written : {"strings.fre", "fre.po"}) {
    SCOPED_TRACE(written);
    ScratchDir dir;
    ExportWithNewStart(dir, "fre.po");
    // Gives the file that is about to be written a second name, which raises its link count to 2,
    // the number in the message.
    ASSERT_EQ(link(dir.File(written).c_str(), dir.File("other name").c_str()), 0);
    Snapshot before(dir);
    const std::string old = ReadFileBytes(dir.File(written));
    const std::string problem = "it has 2 names (hard links), and a new file in its place would "
                                "part it from the others; copy it to a file of its own first";
    // The case decides which tool has to write: the exporter writes fre.po, the importer
    // strings.fre. Their messages are worded differently, but the reason is the same.
    RunResult run = std::string(written) == "fre.po" ? RunIn(kExporter, {"fre"}, dir)
                                                     : RunIn(kImporter, {"fre.po"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string(written) == "fre.po"
                           ? "exportstrings: cannot write 'fre.po': " + problem + "\n"
                           : "strings.fre: error: " + problem +
                                 "; it is not written to\nimportstrings: nothing written\n");
    // Compared by hand, since the snapshot keeps the bytes of strings files alone and would miss a
    // change in fre.po or in the second name.
    EXPECT_EQ(ReadFileBytes(dir.File(written)), old);
    EXPECT_EQ(ReadFileBytes(dir.File("other name")), old);
    before.ExpectUnchanged();
  }
}

// ---- Reports ----

TEST(ImportStringsTest, EveryStringsFileIsCheckedBeforeAnyIsWritten) {
  // Two languages; the second cannot be written. The first stays as it was.
  struct Case {
    const char* name;
    // An ASSERT returns from the function it stands in, so one that fails in here is recorded but
    // does not end the test.
    std::function<void(const ScratchDir&)> spoil;  // what is done to strings.ger
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const ScratchDir& dir) { ASSERT_EQ(mkdir(dir.File("strings.ger").c_str(), 0755), 0); },
       "strings.ger: error: cannot read it: Is a directory; it is not written to\n"},
      {"UTF-8", [](const ScratchDir& dir) { WriteFileBytes(dir.File("strings.ger"), "STR_A\nB\n"); },
       "strings.ger: error: it looks like UTF-8 text, not UTF-16LE, and buildstrings does not read "
       "it either; it is not written to\n"},
      {"a loop of links", [](const ScratchDir& dir) { ASSERT_EQ(symlink("strings.ger", dir.File("strings.ger").c_str()), 0); },
       "strings.ger: error: cannot read it: Too many levels of symbolic links; it is not written to\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ExportWithNewStart(dir, "fre.po");
    ASSERT_EQ(RunIn(kExporter, {"ger"}, dir).status, 0);
    Tool({"set", "ger.po", "MENU_START", "Neues Spiel"}, dir);
    // Done after the export and the edit, which leaves the importer as the first to meet the
    // spoiled file.
    c.spoil(dir);
    // The French file is good and comes first on the command line, so it would be written already
    // if each language were checked just before its own write.
    ExpectRefused(dir, {"fre.po", "ger.po"}, c.err);
  }
}

TEST(ImportStringsTest, AFailedWriteIsNotCountedAsUpdated) {
  ScratchDir dir;
  TrickyOnASmallDisk folder(dir);
  // Without a small disk of its own there is nothing to fill up, so the test is skipped with the
  // reason.
  if (!folder.disk.mounted)
    GTEST_SKIP() << folder.disk.error;
  ASSERT_TRUE(folder.exported);
  const std::string& strings = folder.disk.path;
  RunResult set = RunProgram(kPython, {kTranslationTool, "set", "fre.po", "MENU_START", kNewStart}, strings);
  ASSERT_EQ(set.status, 0) << set.err;
  // Filled after the export and the edit, because both need room themselves.
  FillUpDisk(strings + "/filler");
  // The filler is in this list, so the comparison at the end shows only what the importer left
  // behind.
  const std::vector<std::string> listing = ListDir(strings);
  RunResult run = RunProgram(kImporter, {"fre.po"}, strings);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "strings.fre: error: cannot write: No space left on device; it is as it was\n");
  // The unit that changed is in none of the counts: 3 unchanged and 6 untranslated make 9 of the
  // 10, and the closing words report the other as a change not made.
  EXPECT_EQ(run.out,
            "strings.fre: 0 updated, 0 added, 3 unchanged, 6 untranslated, 0 stale, 0 fuzzy, 0 skipped; "
            "not written (No space left on device), so 1 change is not made\n");
  EXPECT_EQ(ReadFileBytes(strings + "/strings.fre"), SourceFileBytes(kTrickyFrench));
  EXPECT_EQ(ListDir(strings), listing);
}

TEST(ImportStringsTest, ASummaryThatCannotBeWrittenIsAnError) {
  ScratchDir dir;
  ExportWithNewStart(dir, "fre.po");
  // The shell is there for the redirection. Writes to /dev/full fail with "No space left on
  // device", so the import itself works and only its summary is lost.
  RunResult run = RunProgram("/bin/sh", {"-c", kImporter + " fre.po > /dev/full"}, dir.path);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "importstrings: cannot write the summary to standard output: No space left on device\n");
  // The strings file is written before the summary, so status 2 does not mean here that nothing
  // was imported.
  EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(kFrenchWithNewStart));
}

TEST(ImportStringsTest, ReportsPointAtTheirPlace) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::string err;  // all of it
  };
  // A place is that of the text itself, after the blanks and the quote: in the indented header
  // line the quote is in column 3 and Language begins in column 4. With no language to point at,
  // the PO report names the header's first line and the XLIFF report the file element.
  const std::vector<Case> cases = {
      {"the first of two messages alike", "fre.po",
       kPoHeader + "msgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"y\"\n\n  msgctxt \"SCORE\"\n  msgid \"x\"\n  msgstr \"z\"\n",
       "fre.po:11:3: error: duplicate message definition\n"
       "fre.po:6:1: note: this is the location of the first definition\n"},
      {"a language the game lacks, in a header after blanks", "pt.po",
       "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: x\\n\"\n  \"Language: pt\\n\"\n",
       "pt.po:4:4: error: the file is for language 'pt', which is none of en, fr, de, it, es; "
       "--lang names the strings file to import into\n"},
      {"no language, in a PO header", "none.po", "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: x\\n\"\n",
       "none.po:1:1: error: the file names no language; --lang names the strings file to import into\n"},
      {"no language, in XLIFF", "none.xlf", "<xliff version=\"1.2\">\n  <file original=\"x\"/>\n</xliff>\n",
       "none.xlf:2:3: error: the file names no language; --lang names the strings file to import into\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    WriteFileBytes(dir.File(c.file), c.bytes);
    RunResult run = RunIn(kImporter, {c.file}, dir);
    EXPECT_EQ(run.status, 2);
    // Compares all of standard error, so the note with the first definition has to follow its
    // error, and nothing else may be reported.
    EXPECT_EQ(run.err, c.err + "importstrings: nothing written\n");
  }
}

}  // namespace
