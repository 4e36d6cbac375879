// End to end: the built checkstrings against the translation state beside
// the sources: stale and unrecorded translations in every output format,
// a malformed state, and the statistics of each language.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "required_tool.h"
#include "sarif_validation.h"
#include "test_util.h"

using namespace std::string_literals;

namespace {

// Runs the built checker in a scratch folder holding UTF-16 sources and a plain text state, then
// compares standard output, standard error and exit status with exact text. The constants form one
// scenario: English and French sources, a record of the reference text behind the translations,
// and the warnings that follow from the two. WriteFolder puts that scenario on disk, and tests
// that need another one replace the state or add languages before they start the checker. Places
// in the expected text follow from the constants, identifiers on odd lines and values on even
// ones, so a line added to a constant shifts them.
const std::string kChecker = CHECKSTRINGS_PATH;

// The English of today; the state records what French was made for: the
// start as it is, the quit and the confirmation as they were, the help not
// at all (the French came before the state), and an identifier that the
// English has since dropped.
const std::u16string kEnglish =
    u"STR_MENU_START\r\nNew Game\r\nSTR_MENU_QUIT\r\nQuit to desktop\r\n"
    u"STR_CONFIRM\r\nQuit?\\nUnsaved progress will be lost.\r\nSTR_HELP\r\nHelp\r\n$\r\n";
const std::u16string kFrench =
    u"STR_MENU_START\r\nNouvelle partie\r\nSTR_MENU_QUIT\r\nQuitter\r\n"
    u"STR_CONFIRM\r\nQuitter ?\\nLa progression sera perdue.\r\nSTR_HELP\r\nAide\r\n$\r\n";
// A record is a language, an identifier without STR_ and the quoted reference text. The ger record
// has no file to go with it in this folder and must give no finding; it starts to count when the
// statistics test writes strings.ger.
const std::string kState =
    "fre MENU_START \"New Game\"\n\n"
    "fre MENU_QUIT \"Quit\"\n\n"
    "fre CONFIRM \"Quit?\\nUnsaved progress is lost.\"\n\n"
    "fre OLD \"Gone\"\n\n"
    "ger MENU_QUIT \"Quit\"\n\n";

// Both places are those of value lines, not identifier lines. The texts are quoted in their
// escaped form, so a line break inside a value cannot split a finding over two lines.
const std::string kStale =
    "strings.fre:4:1: warning: translation was made for 'Quit'; the reference is now 'Quit to "
    "desktop'\n"
    "strings.eng:4:1: note: reference value here\n"
    "strings.fre:6:1: warning: translation was made for 'Quit?\\nUnsaved progress is lost.'; the "
    "reference is now 'Quit?\\nUnsaved progress will be lost.'\n"
    "strings.eng:6:1: note: reference value here\n";

// The sources go through SourceFileBytes to get the byte form that the checker reads, while the
// state is written as it stands. These three files are the whole folder, and the first test relies
// on that when it lists the folder after its runs.
void WriteFolder(const ScratchDir& dir, const std::string& french = "strings.fre") {
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kEnglish));
  WriteFileBytes(dir.File(french), SourceFileBytes(kFrench));
  WriteFileBytes(dir.File("translation-state.txt"), kState);
}

TEST(CheckStringsStateTest, StaleTranslationsAreWarningsAndUnrecordedOnesOnRequest) {
  // Warnings leave the status at 0, so only the --werror case expects 1. That case also names
  // strings.fre alone: the summary then counts 1 file, although the notes still point into
  // strings.eng, which is read as the reference.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {"by default", {}, kStale + "0 errors, 2 warnings in 2 files\n", 0},
      {"unrecorded ones too",
       {"--enable", "unrecorded-translation"},
       kStale +
           "strings.fre:8:1: warning: no record of the reference text that the translation of "
           "'HELP' was made for (see importstrings --mark-current)\n"
           "0 errors, 3 warnings in 2 files\n",
       0},
      {"switched off", {"--disable", "stale-translation"}, "0 errors, 0 warnings in 2 files\n", 0},
      {"as errors",
       {"--werror", "strings.fre"},
       "strings.fre:4:1: error: translation was made for 'Quit'; the reference is now 'Quit to "
       "desktop'\n"
       "strings.eng:4:1: note: reference value here\n"
       "strings.fre:6:1: error: translation was made for 'Quit?\\nUnsaved progress is lost.'; "
       "the reference is now 'Quit?\\nUnsaved progress will be lost.'\n"
       "strings.eng:6:1: note: reference value here\n"
       "2 errors, 0 warnings in 1 file\n",
       1},
  };
  // One folder serves all cases in turn, which is sound only because a run leaves nothing behind;
  // the listing after the loop checks this.
  ScratchDir dir;
  WriteFolder(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
  }
  // Nothing is written into the folder.
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"strings.eng", "strings.fre", "translation-state.txt"}));
}

// The checker runs in the parent folder, whose own state would add a third stale translation, so
// two warnings prove that sub's state was used. The extension FRE must match records written as
// fre, while messages keep the name as it is on disk.
TEST(CheckStringsStateTest, TheStateBesideEachFolderAndAnyLetterCaseOfTheExtension) {
  ScratchDir dir;
  ASSERT_EQ(system(("mkdir " + dir.File("sub")).c_str()), 0);
  WriteFileBytes(dir.File("sub/strings.eng"), SourceFileBytes(kEnglish));
  WriteFileBytes(dir.File("sub/strings.FRE"), SourceFileBytes(kFrench));
  WriteFileBytes(dir.File("sub/translation-state.txt"), kState);
  // The folder's state, not the current one's: here a record that would
  // make MENU_START stale too.
  WriteFileBytes(dir.File("translation-state.txt"), "fre MENU_START \"Start\"\n");
  const std::string stale =
      "sub/strings.FRE:4:1: warning: translation was made for 'Quit'; the reference is now 'Quit "
      "to desktop'\n"
      "sub/strings.eng:4:1: note: reference value here\n"
      "sub/strings.FRE:6:1: warning: translation was made for 'Quit?\\nUnsaved progress is "
      "lost.'; the reference is now 'Quit?\\nUnsaved progress will be lost.'\n"
      "sub/strings.eng:6:1: note: reference value here\n";
  // Both arguments must give the same findings. Only the count differs: the folder counts both
  // sources, the single file counts itself and not the reference beside it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sub"}, std::vector<std::string>{"sub/strings.FRE"}}) {
    RunResult run = RunProgram(kChecker, args, dir.path);
    EXPECT_EQ(run.out,
              stale + "0 errors, 2 warnings in " + (args[0] == "sub" ? "2 files\n" : "1 file\n"));
    EXPECT_EQ(run.err, "");
  }
}

TEST(CheckStringsStateTest, JsonAndSarifCarryTheRule) {
  ScratchDir dir;
  WriteFolder(dir);
  RunResult json = RunProgram(kChecker, {"--format", "json"}, dir.path);
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find(
                "{\"file\": \"strings.fre\", \"line\": 4, \"column\": 1, \"severity\": "
                "\"warning\", "
                "\"rule\": \"stale-translation\", \"message\": \"translation was made for 'Quit'; "
                "the reference is now 'Quit to desktop'\", \"related\": [{\"file\": "
                "\"strings.eng\", \"line\": 4, \"column\": 1, \"message\": \"reference value "
                "here\"}]}"),
            std::string::npos)
      << json.out;

  const std::string multitool = SARIF_MULTITOOL_PATH;
  // The skip stands after the JSON half, so that half is still tested on machines without the
  // Multitool.
  SKIP_WITHOUT(!multitool.empty(), "the SARIF Multitool (.ci/run installs it with npm)");
  // With --werror the results get the level error, while the rules keep warning as their default;
  // the output expected below shows both.
  RunResult sarif = RunProgram(
      kChecker, {"--format=sarif", "--enable=unrecorded-translation", "--werror"}, dir.path);
  EXPECT_EQ(sarif.status, 1);
  WriteFileBytes(dir.File("out.sarif"), sarif.out);
  EXPECT_EQ(SarifValidationErrors(multitool, dir, "out.sarif"), "");
  // A failed assert makes Python write a traceback to standard error, so a wrong ruleIndex is
  // caught by the check that this stream is empty. The suffix picks the two translation rules out
  // of the full rule list.
  const std::string read =
      "import json, sys\n"
      "run = json.load(open(sys.argv[1], encoding='utf-8'))['runs'][0]\n"
      "rules = run['tool']['driver']['rules']\n"
      "for rule in rules:\n"
      "    if rule['id'].endswith('-translation'):\n"
      "        print(rule['id'], rule['defaultConfiguration'])\n"
      "for r in run['results']:\n"
      "    assert rules[r['ruleIndex']]['id'] == r['ruleId']\n"
      "    region = r['locations'][0]['physicalLocation']['region']\n"
      "    related = r.get('relatedLocations', [])\n"
      "    print(r['level'], r['ruleId'], region['startLine'], len(related))\n";
  RunResult results = RunProgram(
      "/usr/bin/env", {"python3", "-c", read, dir.File("out.sarif")}, dir.path);
  EXPECT_EQ(results.err, "");
  // The last number counts related places: a stale translation points at the reference text, an
  // unrecorded one has nothing to point at. The rule that is off by default says enabled False
  // even in a run that switched it on.
  EXPECT_EQ(results.out,
            "stale-translation {'level': 'warning'}\n"
            "unrecorded-translation {'level': 'warning', 'enabled': False}\n"
            "error stale-translation 4 1\n"
            "error stale-translation 6 1\n"
            "error unrecorded-translation 8 0\n");
}

TEST(CheckStringsStateTest, AMalformedStateIsAnErrorAtItsLineAndExitStatus2) {
  ScratchDir dir;
  WriteFolder(dir);
  WriteFileBytes(dir.File("translation-state.txt"),
                 "# edited by hand\nfre MENU_QUIT \"Quit\nfre MENU_START New Game\n");
  const std::string errors =
      "translation-state.txt:2:15: error: the quoted field has no closing quote\n"
      "translation-state.txt:3:20: error: text after the record's three fields\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--statistics"}}) {
    RunResult run = RunProgram(kChecker, args, dir.path);
    EXPECT_EQ(run.err, errors);
    EXPECT_EQ(run.status, 2);
    // The other checks still report; the languages are not compared with the state.
    EXPECT_EQ(run.out, args.empty() ? "0 errors, 0 warnings in 2 files\n" : "");
  }
  // Not read when neither its rules nor the statistics want it.
  RunResult off = RunProgram(kChecker, {"--disable", "stale-translation"}, dir.path);
  EXPECT_EQ(off.err, "");
  EXPECT_EQ(off.status, 0);
  // A missing state is no record yet: nothing is stale.
  ASSERT_EQ(remove(dir.File("translation-state.txt").c_str()), 0);
  RunResult missing = RunProgram(kChecker, {}, dir.path);
  EXPECT_EQ(missing.out, "0 errors, 0 warnings in 2 files\n");
  EXPECT_EQ(missing.status, 0);
}

// A reference string falls into exactly one of four classes, so the counts in a row add up to 4
// strings. For German that is 1 + 1 + 2 + 0, where the untranslated two are the missing CONFIRM
// and the empty HELP.
TEST(CheckStringsStateTest, StatisticsCountEachLanguageAsTextAndJson) {
  ScratchDir dir;
  WriteFolder(dir);
  // German: one current, one stale, one missing, one empty; a record of an
  // identifier that English no longer has.
  WriteFileBytes(dir.File("strings.ger"),
                 SourceFileBytes(u"STR_MENU_START\r\nNeues Spiel\r\nSTR_MENU_QUIT\r\nBeenden\r\n"
                                 u"STR_HELP\r\n\r\n$\r\n"));
  WriteFileBytes(dir.File("translation-state.txt"),
                 kState + "ger MENU_START \"New Game\"\n\nger OLD \"Gone\"\n\n");
  // A language that the state has no record of.
  WriteFileBytes(dir.File("strings.ita"),
                 SourceFileBytes(u"STR_MENU_START\nNuova partita\nSTR_EXTRA\nAltro\n$\n"));
  // Reference words: "New Game" 2, "Quit to desktop" 3, "Quit?\nUnsaved
  // progress will be lost." 6, "Help" 1.
  RunResult text = RunProgram(kChecker, {"--statistics"}, dir.path);
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.status, 0);
  // Italian has a text for MENU_START but no record, hence 1 unrecorded. Its EXTRA is not in the
  // reference and enters no count, and the reference itself gets no row.
  EXPECT_EQ(text.out,
            "strings.fre: 4 strings, 12 reference words: 1 current, 2 stale, 0 untranslated, "
            "1 unrecorded; 1 obsolete record\n"
            "strings.ger: 4 strings, 12 reference words: 1 current, 1 stale, 2 untranslated, "
            "0 unrecorded; 1 obsolete record\n"
            "strings.ita: 4 strings, 12 reference words: 0 current, 0 stale, 3 untranslated, "
            "1 unrecorded; 0 obsolete records\n");
  RunResult json = RunProgram(kChecker, {"--statistics", "--format=json", "strings.ger"}, dir.path);
  EXPECT_EQ(json.status, 0);
  // The words are those of the English text, whatever the translation's length: 2 for New Game, 3
  // for Quit to desktop, and 6 + 1 = 7 for CONFIRM and HELP, 12 together.
  EXPECT_EQ(json.out,
            "{\"languages\": [\n"
            "  {\"language\": \"ger\", \"file\": \"strings.ger\", \"reference\": \"strings.eng\", "
            "\"strings\": 4, \"words\": 12,\n"
            "   \"current\": {\"strings\": 1, \"words\": 2}, \"stale\": {\"strings\": 1, "
            "\"words\": 3}, \"untranslated\": {\"strings\": 2, \"words\": 7}, \"unrecorded\": "
            "{\"strings\": 0, \"words\": 0}, \"obsoleteRecords\": 1}\n"
            "]}\n");
  // Refused as a usage error with status 2, which keeps it apart from status 1 for findings.
  RunResult sarif = RunProgram(kChecker, {"--statistics", "--format=sarif"}, dir.path);
  EXPECT_EQ(sarif.err,
            "checkstrings: --statistics takes --format text or json\nTry 'checkstrings --help'.\n");
  EXPECT_EQ(sarif.status, 2);
}

}  // namespace
