// End to end: the built exportstrings on fixture folders; the PO it writes
// compared byte for byte, and every file it writes given to the real
// translation tools (gettext, translate-toolkit, xmllint).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "interchange/po_header.h"
#include "interchange_fixture.h"

namespace {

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
  std::multiset<std::string> targets;
  const std::string units = Tool({"units", file}, dir);
  for (size_t at = 0; at < units.size();) {
    size_t end = units.find('\n', at);
    // The target is the third field of the JSON line.
    const std::string line = units.substr(at, end - at);
    size_t quote = 0;
    for (int field = 0; field < 2; ++field)
      quote = line.find("\", \"", quote) + 4;
    const size_t stop = line.find("\", ", quote);
    if (stop > quote)
      targets.insert(line.substr(quote, stop - quote));
    at = end + 1;
  }
  return targets;
}

void ExpectClean(const RunResult& run, const std::string& what) {
  EXPECT_EQ(run.status, 0) << what << ": " << run.err;
  EXPECT_EQ(run.err.find("rror"), std::string::npos) << what << ": " << run.err;
}

void ExpectRealToolsAccept(const ScratchDir& dir, const std::string& language) {
  ASSERT_EQ(RunIn(kExporter, {language}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"--format", "xliff", language}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"--template"}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"--template", "-o", "template.xlf"}, dir).status, 0);
  const std::string po = language + ".po";
  const std::string xlf = language + ".xlf";

  ExpectClean(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", po}, dir), "msgfmt " + po);
  ExpectClean(RunIn(kMsgfmt, {"--check", "-o", "/dev/null", "template.pot"}, dir), "msgfmt pot");
  for (const std::string& file : {xlf, std::string("template.xlf")}) {
    RunResult lint = RunIn(kXmllint, {"--noout", file}, dir);
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
  }
  ExpectClean(RunIn(kPofilter, {po, "filtered.po"}, dir), "pofilter");

  // msgmerge with the template keeps every translation, none made fuzzy.
  ExpectClean(RunIn(kMsgmerge, {"-q", "-o", "merged.po", po, "template.pot"}, dir), "msgmerge");
  EXPECT_EQ(Tool({"units", "merged.po"}, dir), Tool({"units", po}, dir));

  // xliff2po reads the XLIFF to the same translations as the PO.
  ExpectClean(RunIn(kXliff2po, {xlf, "converted.po"}, dir), "xliff2po");
  EXPECT_EQ(Targets("converted.po", dir), Targets(po, dir));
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
  EXPECT_EQ(xliff.status, 1);
  EXPECT_EQ(xliff.err,
            "strings.eng:3:9: error: identifier 'BELL\x07' holds U+0007, which XLIFF cannot hold; left out\n"
            "strings.eng:6:1: error: the value of 'CTRL' holds U+0001, which XLIFF cannot hold; left out\n"
            "strings.eng:8:1: error: the value of 'LONE' holds U+D83C, which XLIFF cannot hold; left out\n");
  EXPECT_EQ(RunIn(kXmllint, {"--noout", "ger.xlf"}, dir).status, 0);
  EXPECT_EQ(Tool({"units", "ger.xlf"}, dir), "[\"OK\", \"fine\", \"gut\", false, false]\n");

  // PO holds control characters; the other language's one goes out untranslated.
  RunResult po = RunIn(kExporter, {"ger"}, dir);
  EXPECT_EQ(po.status, 1);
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
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  EXPECT_EQ(RunIn(kExporter, {"--version"}, dir).out, "exportstrings 0.2.0\n");
  RunResult help = RunIn(kExporter, {"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: exportstrings [options] LANG");

  // The format follows the output's extension; default names otherwise.
  EXPECT_EQ(RunIn(kExporter, {"-o", "out.xliff", "fre"}, dir).status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("out.xliff")).compare(0, 5, "<?xml"), 0);
  EXPECT_EQ(RunIn(kExporter, {"--output=out.pot", "--template"}, dir).status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("out.pot")).compare(0, 5, "msgid"), 0);
  EXPECT_EQ(RunIn(kExporter, {"--format=xliff", "--template"}, dir).status, 0);
  EXPECT_TRUE(PathExists(dir.File("template.xlf")));
  // A language without a file yet goes out untranslated; one whose file
  // cannot be read is an error, not an empty language.
  EXPECT_EQ(RunIn(kExporter, {"spa"}, dir).status, 0);
  EXPECT_NE(ReadFileBytes(dir.File("spa.po")).find("\"Language: es\\n\""), std::string::npos);
  ASSERT_EQ(mkdir(dir.File("strings.ita").c_str(), 0755), 0);
  RunResult unreadable = RunIn(kExporter, {"ita"}, dir);
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "exportstrings: cannot read 'strings.ita': Is a directory\n");
  EXPECT_FALSE(PathExists(dir.File("ita.po")));
}

}  // namespace
