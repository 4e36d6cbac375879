// End to end: the built exportstrings on fixture folders; the PO it writes
// compared byte for byte, and every file it writes given to the real
// translation tools (gettext, translate-toolkit, xmllint).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "interchange/po_header.h"
#include "interchange_fixture.h"

namespace {

// Runs the built exportstrings on prepared folders and checks its output three ways: byte for byte
// against the PO text here, through outside translation tools, and by importing it again. The
// tests call RunIn or RunProgram and compare status, messages and the files left in the folder.
// Status 0 stands for a full export, 1 for one with something left out or warned about, and 2 for
// none at all. ExpectRealToolsAccept makes the four kinds of export and passes them on to the
// tools, with Targets and ExpectClean judging the results. Each test makes its own scratch folder,
// since the outputs have fixed names.
const std::string kTrickyFrenchPo =
    kFrenchPoHeader +
    "#. ; Menus\n"
    "#. ; second comment line\n"
    "#: strings.eng:5\n"
    "msgctxt \"MENU_START\"\n"
    "msgid \"New Game\"\n"
    "msgstr \"Nouvelle partie\"\n"
    "\n"
    "#: strings.eng:7\n"
    "msgctxt \"QUIT_CONFIRM\"\n"
    "msgid \"\"\n"
    "\"Quit?\\n\"\n"
    "\"Unsaved progress is lost.\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: strings.eng:9\n"
    "msgctxt \"SCORE\"\n"
    "msgid \"%d points (%5.2f%%)\"\n"
    "msgstr \"%d points (%5.2f%%)\"\n"
    "\n"
    "#: strings.eng:11\n"
    "msgctxt \"PATH\"\n"
    "msgid \"Saves\\\\slot1.sav\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: strings.eng:13\n"
    "msgctxt \"CR\"\n"
    "msgid \"one\\rtwo\"\n"
    "msgstr \"un\\rdeux\"\n"
    "\n"
    "#: strings.eng:15\n"
    "msgctxt \"SPACES\"\n"
    "msgid \"  padded  \"\n"
    "msgstr \"\"\n"
    "\n"
    "#: strings.eng:17\n"
    "msgctxt \"EMPTY\"\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: strings.eng:19\n"
    "msgctxt \"CAF\xC3\x89\"\n"
    "msgid \"Caf\xC3\xA9 \xE2\x98\x95 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xAE\"\n"
    "msgstr \"Caf\xC3\xA9 \xE2\x98\x95 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xAE fr\"\n"
    "\n"
    "#: strings.eng:21\n"
    "msgctxt \"PREFIXED\"\n"
    "msgid \"Text before the mark\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: strings.eng:23\n"
    "msgctxt \"DOLLAR\"\n"
    "msgid \"$ is a value\"\n"
    "msgstr \"\"\n"
    "\n"
    "#. not in strings.eng (kept so that nothing is lost)\n"
    "#~ msgctxt \"OLD_ONLY_FR\"\n"
    "#~ msgid \"Ancien texte\"\n"
    "#~ msgstr \"Ancien texte\"\n";

TEST(ExportStringsTest, PoBytes) {
  // Line-end carriage returns gone, escapes resolved, comments above each
  // identifier, the reference's lines, the language's extra identifier kept.
  ScratchDir dir;
  WriteTricky(dir);
  // Without -o the output is named after the language, here fre.po.
  RunResult run = RunIn(kExporter, {"fre"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(dir.File("fre.po")), kTrickyFrenchPo);
  // The same to standard output.
  run = RunIn(kExporter, {"-o", "-", "fre"}, dir);
  EXPECT_EQ(run.out, kTrickyFrenchPo);
}

// The translations of a PO or XLIFF file as translate-toolkit reads them.
std::multiset<std::string> Targets(const std::string& file, const ScratchDir& dir) {
  // A multiset ignores the order of the units but still counts equal translations, so losing one
  // of two identical texts shows as a difference.
  std::multiset<std::string> targets;
  const std::string units = Tool({"units", file}, dir);
  // Each unit is one line and the last also ends in a newline, so at reaches the size of the text
  // and the loop ends.
  for (size_t at = 0; at < units.size();) {
    size_t end = units.find('\n', at);
    // The target is the third field of the JSON line.
    const std::string line = units.substr(at, end - at);
    // Each pass jumps over one separator of 4 characters. In ["OK", "fine", "gut", false, false]
    // the first pass moves to 8, the start of fine, and the second to 16, the start of gut.
    size_t quote = 0;
    for (int field = 0; field < 2; ++field)
      quote = line.find("\", \"", quote) + 4;
    // The target ends at the next quote with a comma and a space. In the same line that is 19, so
    // 3 characters are taken. An untranslated unit has stop equal to quote and is skipped.
    const size_t stop = line.find("\", ", quote);
    if (stop > quote)
      targets.insert(line.substr(quote, stop - quote));
    at = end + 1;
  }
  return targets;
}

// Checks the messages as well as the status, because a tool may report an error and still exit
// with 0. Leaving off the first letter matches both "error" and "Error".
void ExpectClean(const RunResult& run, const std::string& what) {
  EXPECT_EQ(run.status, 0) << what << ": " << run.err;
  EXPECT_EQ(run.err.find("rror"), std::string::npos) << what << ": " << run.err;
}

// Exports one language and the template in both formats, then has outside tools read the results.
// The file names are fixed apart from the language, so each call needs a folder of its own. A
// failed export returns from here at once, since the later steps would have no file to read.
void ExpectRealToolsAccept(const ScratchDir& dir, const std::string& language) {
  ASSERT_EQ(RunIn(kExporter, {language}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"--format", "xliff", language}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"--template"}, dir).status, 0);
  // No --format is given: the .xlf ending of the output chooses XLIFF.
  ASSERT_EQ(RunIn(kExporter, {"--template", "-o", "template.xlf"}, dir).status, 0);
  const std::string po = language + ".po";
  const std::string xlf = language + ".xlf";

  // The compiled catalog is thrown away; the checks made while compiling are what counts.
  ExpectClean(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", po}, dir), "msgfmt " + po);
  ExpectClean(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", "template.pot"}, dir), "msgfmt pot");
  for (const std::string& file : {xlf, std::string("template.xlf")}) {
    // With --noout xmllint prints nothing for a well-formed file, so its standard error must be
    // empty too.
    RunResult lint = RunIn(kXmllint, {"--noout", file}, dir);
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
  }
  ExpectClean(RunIn(kPofilter, {po, "filtered.po"}, dir), "pofilter");

  // msgmerge with the template keeps every translation, none made fuzzy.
  ExpectClean(RunIn(kMsgmerge, {"-q", "-o", "merged.po", po, "template.pot"}, dir), "msgmerge");
  // Compares the complete unit lines, so identifiers, sources, targets, flags and order must all
  // survive the merge.
  EXPECT_EQ(Tool({"units", "merged.po"}, dir), Tool({"units", po}, dir));

  // xliff2po reads the XLIFF to the same translations as the PO.
  ExpectClean(RunIn(kXliff2po, {xlf, "converted.po"}, dir), "xliff2po");
  // Just the translations are compared here, without their order, since the converted file need
  // not match in the other fields.
  EXPECT_EQ(Targets("converted.po", dir), Targets(po, dir));
  // Two empty sets would be equal as well, so this makes sure there was something to compare.
  EXPECT_FALSE(Targets(po, dir).empty());
}

TEST(ExportStringsTest, RealToolsAcceptEveryExport) {
  {
    SCOPED_TRACE("tricky strings");
    ScratchDir dir;
    WriteTricky(dir);
    ExpectRealToolsAccept(dir, "fre");
  }
  for (const char* language : {"fre", "ger", "ita", "spa"}) {
    SCOPED_TRACE(language);
    // A new folder for each language keeps template.pot, merged.po and the other fixed names of
    // one round out of the next.
    ScratchDir dir;
    CopyExamples(dir);
    ExpectRealToolsAccept(dir, language);
  }
}

TEST(ExportStringsTest, WhatAFormatCannotHoldIsLeftOutAndReported) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"),
                 SourceFileBytes(u"STR_OK\r\nfine\r\nSTR_BELL\x07\r\nring\r\nSTR_CTRL\r\na\x01z\r\n"
                                 u"STR_LONE\r\nhalf \xD83C pair\r\n$\r\n"));
  WriteFileBytes(dir.File("strings.ger"), SourceFileBytes(u"STR_OK\r\ngut\r\nSTR_CTRL\r\nb\x02y\r\n$\r\n"));
  RunResult xliff = RunIn(kExporter, {"-o", "ger.xlf", "ger"}, dir);
  // Status 1, not 2: the file is written, without the entries named in the messages.
  EXPECT_EQ(xliff.status, 1);
  EXPECT_EQ(xliff.err,
            "strings.eng:3:9: error: identifier 'BELL\x07' holds U+0007, which XLIFF cannot hold; left out\n"
            "strings.eng:6:1: error: the value of 'CTRL' holds U+0001, which XLIFF cannot hold; left out\n"
            "strings.eng:8:1: error: the value of 'LONE' holds U+D83C, which XLIFF cannot hold; left out\n");
  EXPECT_EQ(RunIn(kXmllint, {"--noout", "ger.xlf"}, dir).status, 0);
  // OK is the one unit left. The German value of CTRL gets no message of its own, as its entry is
  // already left out for the English one.
  EXPECT_EQ(Tool({"units", "ger.xlf"}, dir), "[\"OK\", \"fine\", \"gut\", false, false]\n");

  // PO holds control characters; the other language's one goes out untranslated.
  RunResult po = RunIn(kExporter, {"ger"}, dir);
  EXPECT_EQ(po.status, 1);
  // Of the three problems above just the lone surrogate remains, because it has no UTF-8 form
  // while U+0007 and U+0001 do.
  EXPECT_EQ(po.err,
            "strings.eng:8:1: error: the value of 'LONE' holds U+D83C, which PO cannot hold; left out\n");
  EXPECT_EQ(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", "ger.po"}, dir).status, 0);
}

TEST(ExportStringsTest, CommandLine) {
  ScratchDir dir;
  WriteTricky(dir);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // its first line
  };
  // The first six are refused for the command line itself. In the last, pol is well formed as an
  // extension, so the program gets as far as opening strings.pol and reports the system's error.
  const std::vector<Case> cases = {
      {{}, 2, "exportstrings: no language given (such as fre)"},
      {{"fre", "ger"}, 2, "exportstrings: one language at a time, not 2"},
      {{"--format", "csv", "fre"}, 2, "exportstrings: --format takes po or xliff, not 'csv'"},
      {{"--format"}, 2, "exportstrings: --format needs a value"},
      {{"--bogus", "fre"}, 2, "exportstrings: unknown option '--bogus'"},
      {{"../fre"}, 2, "exportstrings: a language extension such as fre is needed, not '../fre'"},
      {{"--reference", "pol", "fre"}, 2, "exportstrings: cannot read the reference 'strings.pol': No such file or directory"},
  };
  for (const Case& c : cases) {
    RunResult run = RunIn(kExporter, c.args, dir);
    EXPECT_EQ(run.status, c.status);
    // Cuts the message at its first newline, so a hint about --help may follow. With no newline,
    // find gives npos and the whole text is compared.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  // The version is written out here, so it must be changed together with the project's.
  EXPECT_EQ(RunIn(kExporter, {"--version"}, dir).out, "exportstrings 0.2.0\n");
  RunResult help = RunIn(kExporter, {"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: exportstrings [options] LANG");

  // The format follows the output's extension; default names otherwise.
  EXPECT_EQ(RunIn(kExporter, {"-o", "out.xliff", "fre"}, dir).status, 0);
  // Five characters are enough to tell the formats apart: XLIFF opens with an XML declaration, and
  // a template in PO with the msgid of its header.
  EXPECT_EQ(ReadFileBytes(dir.File("out.xliff")).compare(0, 5, "<?xml"), 0);
  EXPECT_EQ(RunIn(kExporter, {"--output=out.pot", "--template"}, dir).status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("out.pot")).compare(0, 5, "msgid"), 0);
  EXPECT_EQ(RunIn(kExporter, {"--format=xliff", "--template"}, dir).status, 0);
  EXPECT_TRUE(PathExists(dir.File("template.xlf")));
  // A language without a file yet goes out untranslated; one whose file
  // cannot be read is an error, not an empty language.
  EXPECT_EQ(RunIn(kExporter, {"spa"}, dir).status, 0);
  // The file name uses the game's extension spa, but the header carries the language code es.
  EXPECT_NE(ReadFileBytes(dir.File("spa.po")).find("\"Language: es\\n\""), std::string::npos);
  // A folder under the source's name makes reading fail for any user. Taking away read permission
  // would not stop root.
  ASSERT_EQ(mkdir(dir.File("strings.ita").c_str(), 0755), 0);
  RunResult unreadable = RunIn(kExporter, {"ita"}, dir);
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "exportstrings: cannot read 'strings.ita': Is a directory\n");
  EXPECT_FALSE(PathExists(dir.File("ita.po")));
}

TEST(ExportStringsTest, AWriteThatFailsIsAnErrorAndTheOldFileStays) {
  // The strings folder on a disk with no room left: the file as it was, no
  // temporary file left, and standard output whole all the same.
  ScratchDir dir;
  TrickyOnASmallDisk folder(dir);
  const SmallDisk& disk = folder.disk;
  // Mounting a disk may not be possible where the tests run. The test is then skipped with the
  // reason instead of failing.
  if (!disk.mounted)
    GTEST_SKIP() << disk.error;
  ASSERT_TRUE(folder.exported);
  // The full export is kept in memory before the file is replaced, to be compared later with what
  // goes to standard output.
  const std::string whole = ReadFileBytes(disk.path + "/fre.po");
  WriteFileBytes(disk.path + "/fre.po", "an older translation");
  WriteFileBytes(disk.path + "/fre.xlf", "an older translation");
  // Has to follow the writes of the older files, which need room themselves, and come before the
  // listing, so that the filler counts as part of the expected folder.
  FillUpDisk(disk.path + "/filler");
  const std::vector<std::string> listing = ListDir(disk.path);
  for (const char* format : {"po", "xliff"}) {
    SCOPED_TRACE(format);
    // Pairs each format with its file: po with fre.po and xliff with fre.xlf, both of which hold
    // the older text.
    const std::string output = std::string("fre.") + (format[0] == 'p' ? "po" : "xlf");
    RunResult run =
        RunProgram(kExporter, {"--overwrite", "--format", format, "-o", output, "fre"}, disk.path);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "exportstrings: cannot write '" + output +
                           "': No space left on device; it is as it was\n");
    EXPECT_EQ(ReadFileBytes(disk.path + "/" + output), "an older translation");
    // An equal listing shows that no half-written or temporary file was left behind.
    EXPECT_EQ(ListDir(disk.path), listing);
  }
  RunResult out = RunProgram(kExporter, {"-o", "-", "fre"}, disk.path);
  // Succeeds on the full disk, which shows that this route stores nothing in the strings folder.
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, whole);

  // A standard output that takes no bytes.
  RunResult full = RunProgram("/bin/sh", {"-c", kExporter + " -o - fre > /dev/full"}, disk.path);
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "exportstrings: cannot write standard output: No space left on device\n");
}

TEST(ExportStringsTest, StandardOutputNeedsNoRoomInTheStringsFolder) {
  // A strings folder that may not be written: -o - works, a file is refused.
  ScratchDir dir;
  WriteTricky(dir);
  // An ordinary export supplies the text that the unprivileged run must reproduce.
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  const std::string expected = ReadFileBytes(dir.File("fre.po"));
  // The program is copied where the unprivileged user may run it.
  ASSERT_EQ(mkdir(dir.File("bin").c_str(), 0755), 0);
  WriteFileBytes(dir.File("bin/exportstrings"), ReadFileBytes(kExporter));
  // Copying the bytes does not copy the permission to execute, so it is set here.
  ASSERT_EQ(chmod(dir.File("bin/exportstrings").c_str(), 0755), 0);
  // The work runs as a user without privileges because root may write to a folder whatever its
  // mode. Its outcome is gathered in one string and compared afterwards.
  const std::string result = RunUnprivileged(dir.path, [&] {
    const std::string strings = dir.File("strings");
    if (mkdir(strings.c_str(), 0755) != 0)
      return std::string("no folder");
    WriteFileBytes(strings + "/strings.eng", SourceFileBytes(kTrickyEnglish));
    WriteFileBytes(strings + "/strings.fre", SourceFileBytes(kTrickyFrench));
    // The sources must be written first, as nothing can be created in the folder after this.
    chmod(strings.c_str(), 0555);
    RunResult out = RunProgram(dir.File("bin/exportstrings"), {"-o", "-", "fre"}, strings);
    RunResult file = RunProgram(dir.File("bin/exportstrings"), {"fre"}, strings);
    // Makes the folder writable again, since its files could not be deleted otherwise.
    chmod(strings.c_str(), 0755);
    // Joins both runs: status 0, " whole " and an empty message for standard output, then status 2
    // and its message for the file, which together give the line expected below.
    return std::to_string(out.status) + (out.out == expected ? " whole " : " differs ") + out.err +
           std::to_string(file.status) + " " + file.err;
  });
  EXPECT_EQ(result, "0 whole 2 exportstrings: cannot write 'fre.po': Permission denied\n");
}

// Covers sources in the wrong encoding, an unknown language, and output names that would replace
// the game's own files. Each case must end with status 2 and leave the folder's listing and both
// sources as they were.
TEST(ExportStringsTest, WhatCannotBeExportedIsAnError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string french;  // strings.fre's bytes; empty: as in the fixture
    std::string english;
    std::string err;
  };
  const std::string utf8French = "STR_MENU_START\r\nNouvelle partie\r\n$\r\n";
  // The UTF-16BE bytes are given with their length, 10 characters of 2 bytes, because a plain
  // literal would end at its first zero byte. The output names show that the refusal ignores case
  // and a leading ./ and holds for XLIFF as well.
  const std::vector<Case> cases = {
      {"a language in UTF-8", {"fre"}, utf8French, "",
       "exportstrings: cannot read 'strings.fre': it looks like UTF-8 text, not UTF-16LE, and "
       "buildstrings does not read it either\n"},
      {"a language in UTF-8 with its mark", {"fre"}, "\xEF\xBB\xBF" + utf8French, "",
       "exportstrings: cannot read 'strings.fre': it looks like UTF-8 text, not UTF-16LE, and "
       "buildstrings does not read it either\n"},
      {"a language in UTF-16BE", {"-o", "fre.xlf", "fre"},
       "\xFE\xFF" + std::string("\0S\0T\0R\0_\0A\0\r\0\n\0x\0\r\0\n", 20), "",
       "exportstrings: cannot read 'strings.fre': it looks like UTF-16BE text, not UTF-16LE, and "
       "buildstrings does not read it either\n"},
      {"a reference in UTF-8", {"fre"}, "", "STR_MENU_START\nNew Game\n",
       "exportstrings: cannot read the reference 'strings.eng': it looks like UTF-8 text, not "
       "UTF-16LE, and buildstrings does not read it either\n"},
      {"a language that is none of the game's, without a file", {"fr"}, "", "",
       "exportstrings: there is no strings.fr, and 'fr' is none of the game's languages (eng, "
       "fre, ger, ita, spa); --template writes a file for a new one\n"},
      {"the name of the language's source", {"-o", "strings.fre", "fre"}, "", "",
       "exportstrings: will not write 'strings.fre': strings.* and bstrings.* are the names of "
       "the game's string files\n"},
      {"the name of the reference, another case", {"-o", "./STRINGS.ENG", "fre"}, "", "",
       "exportstrings: will not write './STRINGS.ENG': strings.* and bstrings.* are the names "
       "of the game's string files\n"},
      {"the name of a table", {"-o", "bstrings.fre", "--format", "xliff", "fre"}, "", "",
       "exportstrings: will not write 'bstrings.fre': strings.* and bstrings.* are the names of "
       "the game's string files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteTricky(dir);
    // An empty field keeps the fixture's file, so a case spells out just the source it replaces.
    if (!c.french.empty())
      WriteFileBytes(dir.File("strings.fre"), c.french);
    if (!c.english.empty())
      WriteFileBytes(dir.File("strings.eng"), c.english);
    // Taken after the replacements and before the run, so a difference can come from the program
    // alone.
    const std::vector<std::string> listing = ListDir(dir.path);
    const std::string french = ReadFileBytes(dir.File("strings.fre"));
    const std::string english = ReadFileBytes(dir.File("strings.eng"));
    RunResult run = RunIn(kExporter, c.args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ListDir(dir.path), listing);
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), french);
    EXPECT_EQ(ReadFileBytes(dir.File("strings.eng")), english);
  }
  // A folder in the output's place is no file with hard links: it stays.
  ScratchDir dir;
  WriteTricky(dir);
  // The output name is already held by a folder, which the program must neither replace nor write
  // into.
  ASSERT_EQ(mkdir(dir.File("taken.po").c_str(), 0755), 0);
  RunResult run = RunIn(kExporter, {"-o", "taken.po", "fre"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "exportstrings: cannot write 'taken.po': Is a directory; it is as it was\n");
  EXPECT_TRUE(ListDir(dir.File("taken.po")).empty());
}

TEST(ExportStringsTest, ARepeatedIdentifierOfTheLanguageGoesOutOnceAndIsNamed) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(u"STR_A\r\nYes\r\nSTR_B\r\nNo\r\n$\r\n"));
  WriteFileBytes(dir.File("strings.fre"),
                 SourceFileBytes(u"STR_A\r\nOui\r\nSTR_B\r\nNon\r\n; again\r\nSTR_A\r\nSi\r\n$\r\n"));
  RunResult run = RunIn(kExporter, {"-o", "-", "fre"}, dir);
  // A warning alone is enough for status 1, although the export itself is complete.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "strings.fre:6:5: warning: identifier 'A' is defined again; its first definition, on "
            "line 1, is exported, and this one is left as it is\n");
  EXPECT_NE(run.out.find("msgctxt \"A\"\nmsgid \"Yes\"\nmsgstr \"Oui\"\n"), std::string::npos);
  // The second value must not appear anywhere, not even in a comment or an obsolete entry.
  EXPECT_EQ(run.out.find("Si"), std::string::npos);
}

TEST(ExportStringsTest, ControlCharactersGoOutWhereTheFormatHoldsThem) {
  // Every control character in a value, through the PO file and back: all
  // but U+0004 (which ends a context in compiled catalogs, and which msgfmt
  // refuses) go out and come back as they were; in XLIFF none can.
  for (char16_t c = 1; c < 0x20; ++c) {
    // These two end a line in the source file, so they cannot stand inside a value. That leaves 29
    // characters to try.
    if (c == u'\n' || c == u'\r')
      continue;
    SCOPED_TRACE(static_cast<int>(c));
    ScratchDir dir;
    // The character is put between two letters, so that trimming at either end of the value could
    // not hide its loss.
    std::u16string value = u"a";
    value += c;
    value += u"z";
    const std::u16string french = u"STR_OK\r\nbien\r\nSTR_C\r\n" + value + u"\r\n$\r\n";
    WriteFileBytes(dir.File("strings.eng"),
                   SourceFileBytes(u"STR_OK\r\nfine\r\nSTR_C\r\n" + value + u"\r\n$\r\n"));
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(french));
    RunResult po = RunIn(kExporter, {"fre"}, dir);
    const bool holdable = c != u'\x04';
    // U+0004 gives status 1 and a message at 4:1, the English line that holds the value. The
    // others pass without a word.
    EXPECT_EQ(po.status, holdable ? 0 : 1);
    EXPECT_EQ(po.err, holdable ? ""
                               : "strings.eng:4:1: error: the value of 'C' holds U+0004, which PO "
                                 "cannot hold; left out\n");
    ExpectClean(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", "fre.po"}, dir), "msgfmt");
    RunResult back = RunIn(kImporter, {"fre.po"}, dir);
    EXPECT_EQ(back.status, 0) << back.err;
    // The import must give back the same bytes. For U+0004 the PO has no entry for C, so the
    // import has nothing to change there and the French value stays.
    EXPECT_EQ(ReadFileBytes(dir.File("strings.fre")), SourceFileBytes(french));
    // XML 1.0 allows the tab, so it is no error in XLIFF. The others tried here are not allowed in
    // any form.
    if (c != u'\t') {
      RunResult xliff = RunIn(kExporter, {"-o", "fre.xlf", "fre"}, dir);
      EXPECT_EQ(xliff.status, 1);
      // The file must still be well formed once the entry is left out.
      EXPECT_EQ(RunIn(kXmllint, {"--noout", "fre.xlf"}, dir).status, 0);
    }
  }
}

}  // namespace
