// Folders and runs for the tests of exportstrings and importstrings: a
// reference and a language that hold what the formats must carry, and the
// real translation tools run on the files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_util.h"

const std::string kExporter = EXPORTSTRINGS_PATH;
const std::string kImporter = IMPORTSTRINGS_PATH;
const std::string kBuilder = BUILDSTRINGS_PATH;
const std::string kExamples = EXAMPLES_DIR;
const std::string kPython = TRANSLATE_PYTHON;          // the Python that has translate-toolkit
const std::string kTranslationTool = TRANSLATION_TOOL;  // its API, as a translation tool uses it
const std::string kMsgfmt = MSGFMT_PATH;
const std::string kMsgmerge = MSGMERGE_PATH;
const std::string kMsgconv = MSGCONV_PATH;
const std::string kXmllint = XMLLINT_PATH;
const std::string kPofilter = POFILTER_PATH;
const std::string kXliff2po = XLIFF2PO_PATH;
const std::string kPo2xliff = PO2XLIFF_PATH;

// CR LF line ends, comments above identifiers, escapes, placeholders, a
// Latin-1 identifier, characters beyond U+00FF, text before STR_, a value
// that begins with '$', and lines after the end line.
const std::u16string kTrickyEnglish =
    u"; Tricky strings\r\n\r\n; Menus\r\n; second comment line\r\n"
    u"STR_MENU_START\r\nNew Game\r\n"
    u"STR_QUIT_CONFIRM\r\nQuit?\\nUnsaved progress is lost.\r\n"
    u"STR_SCORE\r\n%d points (%5.2f%%)\r\n"
    u"STR_PATH\r\nSaves\\\\slot1.sav\r\n"
    u"STR_CR\r\none\\rtwo\r\n"
    u"STR_SPACES\r\n  padded  \r\n"
    u"STR_EMPTY\r\n\r\n"
    u"STR_CAF\u00C9\r\nCaf\u00E9 \u2615 \u4E2D\u6587 \U0001F3AE\r\n"
    u"(menu) STR_PREFIXED\r\nText before the mark\r\n"
    u"STR_DOLLAR\r\n$ is a value\r\n"
    u"$\r\nSTR_AFTER\r\nnot read\r\n";

// LF line ends, another order, an identifier the reference lacks.
const std::u16string kTrickyFrench =
    u"; French\nSTR_MENU_START\nNouvelle partie\nSTR_SCORE\n%d points (%5.2f%%)\n"
    u"STR_CAF\u00C9\nCaf\u00E9 \u2615 \u4E2D\u6587 \U0001F3AE fr\nSTR_OLD_ONLY_FR\nAncien texte\n"
    u"STR_CR\nun\\rdeux\n$\n";

inline void WriteTricky(const ScratchDir& dir) {
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kTrickyEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kTrickyFrench));
}

// The tricky strings and their fre.po in the folder "strings" of `dir`, on
// a small disk of its own; `disk.mounted` is false (with the reason) where
// it cannot be had.
struct TrickyOnASmallDisk {
  explicit TrickyOnASmallDisk(const ScratchDir& dir)
      : disk((MakeFolder(dir.File("strings")), dir.File("strings")), "64k") {
    if (!disk.mounted)
      return;
    WriteFileBytes(disk.path + "/strings.eng", SourceFileBytes(kTrickyEnglish));
    WriteFileBytes(disk.path + "/strings.fre", SourceFileBytes(kTrickyFrench));
    exported = RunProgram(kExporter, {"fre"}, disk.path).status == 0;
  }
  static void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }
  std::string File(const std::string& name) const { return disk.path + "/" + name; }
  SmallDisk disk;
  bool exported = false;
};

inline void CopyExamples(const ScratchDir& dir) {
  for (const char* language : {"eng", "fre", "ger", "ita", "spa"}) {
    const std::string name = std::string("strings.") + language;
    WriteFileBytes(dir.File(name), ReadFileBytes(kExamples + "/" + name));
  }
}

inline RunResult RunIn(const std::string& program, const std::vector<std::string>& args,
                     const ScratchDir& dir) {
  return RunProgram(program, args, dir.path);
}

// Runs the translation tool; the test fails when it does.
inline std::string Tool(const std::vector<std::string>& args, const ScratchDir& dir) {
  std::vector<std::string> all = {kTranslationTool};
  all.insert(all.end(), args.begin(), args.end());
  RunResult run = RunProgram(kPython, all, dir.path);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}
