// The translation state through the translators' programs: importstrings
// records what each translation was made for, exportstrings sends stale
// translations out as needing work and updates the files translators hold,
// all checked against gettext's and translate-toolkit's own tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange_fixture.h"
#include "readme_session.h"

namespace {

// The build passes both program paths in as macros, like those in the fixture.
const std::string kChecker = CHECKSTRINGS_PATH;
const std::string kMsgattrib = MSGATTRIB_PATH;

const std::u16string kEnglish =
    u"STR_MENU_START\nNew Game\nSTR_MENU_QUIT\nQuit\nSTR_OPT_SUBTITLES\nSubtitles\n"
    u"STR_OPT_MUSIC\nMusic volume\n$\n";
const std::u16string kFrench =
    u"STR_MENU_START\nNouvelle partie\nSTR_MENU_QUIT\nQuitter\nSTR_OPT_SUBTITLES\nSous-titres\n"
    u"STR_OPT_MUSIC\nVolume de la musique\n$\n";
// The writers' changes: two small ones (which msgmerge's own matching finds
// too) and one that leaves little of the old text.
const std::u16string kChangedEnglish =
    u"STR_MENU_START\nNew game\nSTR_MENU_QUIT\nQuit to desktop\nSTR_OPT_SUBTITLES\nSubtitles\n"
    u"STR_OPT_MUSIC\nMusic volume level\n$\n";

// The records of the state file, without its opening comment.
std::string Records(const ScratchDir& dir) {
  // The first blank line ends the opening comment, so the state file must exist and hold one. The
  // blank lines after that stay in the result, because each record is followed by one, and the
  // expected texts include them.
  const std::string state = ReadFileBytes(dir.File("translation-state.txt"));
  return state.substr(state.find("\n\n") + 2);
}

// The folder after an export that was imported untouched: every French
// translation recorded as made for the English of then.
void WriteRecorded(const ScratchDir& dir) {
  // This is a void function because gtest's ASSERT macros need one. A failed ASSERT leaves only
  // this helper, not the test that called it.
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kFrench));
  // Both files are exported while the English is still the old one. Later tests use them as files
  // that a translator has held since before the change.
  ASSERT_EQ(RunIn(kExporter, {"-o", "old.po", "fre"}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"-o", "old.xlf", "fre"}, dir).status, 0);
  // Importing the untouched file changes no French text but still writes the state file, which the
  // other tests start from. One import is enough, so old.xlf is only kept for later use.
  RunResult run = RunIn(kImporter, {"old.po"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The records are in order of identifier, not of the source: MENU_QUIT comes before MENU_START
  // although strings.eng has them the other way round. They also leave out the STR_ prefix.
  ASSERT_EQ(Records(dir),
            "fre MENU_QUIT \"Quit\"\n\nfre MENU_START \"New Game\"\n\n"
            "fre OPT_MUSIC \"Music volume\"\n\nfre OPT_SUBTITLES \"Subtitles\"\n\n");
}

// The msgctxt of each message of a PO text, in order.
std::vector<std::string> Contexts(const std::string& po) {
  // The line break in the search text keeps out the "#| msgctxt" lines of fuzzy entries and the
  // "#~ msgctxt" lines of obsolete ones, so each live message counts once. The header has no
  // msgctxt and is passed over too. The 10 is the length of the search text, from the line break
  // to the opening quote.
  std::vector<std::string> contexts;
  for (size_t at = po.find("\nmsgctxt \""); at != std::string::npos;
       at = po.find("\nmsgctxt \"", at + 1))
    contexts.push_back(po.substr(at + 10, po.find('"', at + 10) - at - 10));
  return contexts;
}

// The entry of a PO file (its lines up to the blank one) or the
// <trans-unit> of an XLIFF file that stands for `id`.
std::string Entry(const std::string& file, const std::string& id) {
  // XLIFF is tried first, since a PO file of these strings holds no such tag. The result runs from
  // the start of the line, indentation included, to the end of the closing tag, whose length is
  // the 13; the line break after it is left out.
  const size_t unit = file.find("<trans-unit id=\"" + id + "\"");
  if (unit != std::string::npos) {
    const size_t start = file.rfind('\n', unit) + 1;
    const size_t end = file.find("</trans-unit>", unit);
    return file.substr(start, end + 13 - start);
  }
  // In a fuzzy entry the first match is the "#| msgctxt" line, not the real one. Both lie in the
  // same entry, so searching back to the blank line gives the same start. For the last entry no
  // blank line follows and the result runs to the end of the file.
  const size_t context = file.find("msgctxt \"" + id + "\"");
  if (context == std::string::npos)
    return "";
  const size_t start = file.rfind("\n\n", context) + 2;
  return file.substr(start, file.find("\n\n", context) - start);
}

TEST(TranslationStateTest, StaleUnitsGoOutAsMsgmergeMarksThem) {
  // The same change seen two ways: by the state, from a fresh export, and
  // by msgmerge, from the file exported before the change and a template
  // after it. Only the changes that msgmerge's matching finds are made
  // here; it takes "Quit to desktop" for a new string.
  ScratchDir dir;
  WriteRecorded(dir);
  // Against kEnglish, MENU_START and OPT_MUSIC change slightly, MENU_LOAD is new, MENU_QUIT keeps
  // its text but moves down two lines, and the subtitles are gone. That gives one string or more
  // of each kind that a merge has to tell apart.
  const std::u16string changed =
      u"STR_MENU_START\nNew game\nSTR_MENU_LOAD\nLoad game\nSTR_MENU_QUIT\nQuit\n"
      u"STR_OPT_MUSIC\nMusic volume level\n$\n";
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(changed));
  // The writers dropped the subtitles, and the French went with them.
  WriteFileBytes(dir.File("strings.fre"),
                 SourceFileBytes(u"STR_MENU_START\nNouvelle partie\nSTR_MENU_QUIT\nQuitter\n"
                                 u"STR_OPT_MUSIC\nVolume de la musique\n$\n"));
  // The template holds the new English without translations, which is what msgmerge expects as its
  // second file. With --previous it keeps the old text of a fuzzy match in "#|" lines, and these
  // can then be compared with what the exporter takes from the state.
  ASSERT_EQ(RunIn(kExporter, {"--template", "-o", "new.pot"}, dir).status, 0);
  RunResult merge =
      RunIn(kMsgmerge, {"--previous", "-q", "-o", "merged.po", "old.po", "new.pot"}, dir);
  ASSERT_EQ(merge.status, 0) << merge.err;
  ASSERT_EQ(RunIn(kExporter, {"-o", "fresh.po", "fre"}, dir).status, 0);
  // Both files go through the same msgattrib filter, so the comparison covers the fuzzy entries
  // and the header, not the entries that only one of the files holds, such as the obsolete
  // subtitles in merged.po.
  RunResult ours = RunIn(kMsgattrib, {"--only-fuzzy", "--no-obsolete", "fresh.po"}, dir);
  RunResult theirs = RunIn(kMsgattrib, {"--only-fuzzy", "--no-obsolete", "merged.po"}, dir);
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  // What msgmerge found is pinned down before the two outputs are compared. Without this, the
  // equality below would also hold if neither file had a fuzzy entry.
  EXPECT_EQ(Contexts(theirs.out), (std::vector<std::string>{"MENU_START", "OPT_MUSIC"}));
  EXPECT_NE(theirs.out.find("#| msgid \"Music volume\"\n"), std::string::npos) << theirs.out;
  EXPECT_EQ(ours.out, theirs.out);

  // The file exported before the change, updated in place, is what msgmerge
  // makes of it: the new string added, the dropped one kept as obsolete.
  WriteFileBytes(dir.File("updated.po"), ReadFileBytes(dir.File("old.po")));
  RunResult update = RunIn(kExporter, {"-o", "updated.po", "fre"}, dir);
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.err, "");
  // Byte equality also covers the order of entries, the line references, the header and the way
  // lines are wrapped.
  EXPECT_EQ(ReadFileBytes(dir.File("updated.po")), ReadFileBytes(dir.File("merged.po")));
}

TEST(TranslationStateTest, TranslationToolsSeeExactlyTheStaleUnitsAndWhatTheyWereMadeFor) {
  ScratchDir dir;
  WriteRecorded(dir);
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kChangedEnglish));
  RunResult check = RunIn(kChecker, {}, dir);
  EXPECT_EQ(check.out,
            "strings.fre:2:1: warning: translation was made for 'New Game'; the reference is now "
            "'New game'\n"
            "strings.eng:2:1: note: reference value here\n"
            "strings.fre:4:1: warning: translation was made for 'Quit'; the reference is now "
            "'Quit to desktop'\n"
            "strings.eng:4:1: note: reference value here\n"
            "strings.fre:8:1: warning: translation was made for 'Music volume'; the reference is "
            "now 'Music volume level'\n"
            "strings.eng:8:1: note: reference value here\n"
            "0 errors, 3 warnings in 2 files\n");
  ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
  ASSERT_EQ(RunIn(kExporter, {"-o", "fre.xlf", "fre"}, dir).status, 0);
  RunResult fuzzy = RunIn(kMsgattrib, {"--only-fuzzy", "fre.po"}, dir);
  EXPECT_EQ(Contexts(fuzzy.out),
            (std::vector<std::string>{"MENU_START", "MENU_QUIT", "OPT_MUSIC"}));
  // The "#|" lines carry the recorded English, while msgid carries the English of now. The
  // reference comment gives the identifier's line, 3, where the checker's warning gave the value's
  // line, 4.
  EXPECT_EQ(Entry(ReadFileBytes(dir.File("fre.po")), "MENU_QUIT"),
            "#: strings.eng:3\n#, fuzzy\n#| msgctxt \"MENU_QUIT\"\n#| msgid \"Quit\"\n"
            "msgctxt \"MENU_QUIT\"\nmsgid \"Quit to desktop\"\nmsgstr \"Quitter\"");
  // XLIFF says the same in its own terms: the state attribute stands for the fuzzy flag, and
  // alt-trans holds the old source together with the translation made for it.
  EXPECT_EQ(Entry(ReadFileBytes(dir.File("fre.xlf")), "MENU_QUIT"),
            "      <trans-unit id=\"MENU_QUIT\" resname=\"MENU_QUIT\" xml:space=\"preserve\">\n"
            "        <source>Quit to desktop</source>\n"
            "        <target state=\"needs-review-translation\">Quitter</target>\n"
            "        <alt-trans>\n"
            "          <source>Quit</source>\n"
            "          <target>Quitter</target>\n"
            "        </alt-trans>\n"
            "      </trans-unit>");
  // One expected text serves both formats, so a translation tool must see no difference between
  // them. In each row the first flag marks a unit that needs work and the second an obsolete one.
  for (const char* file : {"fre.po", "fre.xlf"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Tool({"units", file}, dir),
              "[\"MENU_START\", \"New game\", \"Nouvelle partie\", true, false]\n"
              "[\"MENU_QUIT\", \"Quit to desktop\", \"Quitter\", true, false]\n"
              "[\"OPT_SUBTITLES\", \"Subtitles\", \"Sous-titres\", false, false]\n"
              "[\"OPT_MUSIC\", \"Music volume level\", \"Volume de la musique\", true, false]\n");
    EXPECT_EQ(Tool({"previous", file, "MENU_QUIT"}, dir), "Quit\n");
    EXPECT_EQ(Tool({"previous", file, "OPT_MUSIC"}, dir), "Music volume\n");
  }
}

TEST(TranslationStateTest, ATranslatorsFixIsRecordedAndTheCheckIsCleanAgain) {
  for (const char* file : {"fre.po", "fre.xlf"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    WriteRecorded(dir);
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kChangedEnglish));
    ASSERT_EQ(RunIn(kExporter, {"-o", file, "fre"}, dir).status, 0);
    // Two of the three are fixed; the third is still fuzzy and not taken.
    Tool({"fix", file, "MENU_QUIT", "Quitter vers le bureau"}, dir);
    // This fix gives back the words that were there already. It must still clear the fuzzy mark
    // and renew the record, because the translator has confirmed the old text for the new English.
    Tool({"fix", file, "MENU_START", "Nouvelle partie"}, dir);
    RunResult run = RunIn(kImporter, {file}, dir);
    EXPECT_EQ(run.status, 1);
    // MENU_QUIT is the one updated. MENU_START, confirmed with the same words, and OPT_SUBTITLES
    // are the two unchanged, and OPT_MUSIC is the fuzzy one left out. With a unit left out the
    // exit status is 1; once all are taken, further down, it is 0.
    EXPECT_EQ(run.out,
              "strings.fre: 1 updated, 0 added, 2 unchanged, 0 untranslated, 0 stale, 1 fuzzy, 0 "
              "skipped\n");
    // Two records move on to the new English. OPT_MUSIC keeps "Music volume", and for that reason
    // the checker goes on warning about it alone.
    EXPECT_EQ(Records(dir),
              "fre MENU_QUIT \"Quit to desktop\"\n\nfre MENU_START \"New game\"\n\n"
              "fre OPT_MUSIC \"Music volume\"\n\nfre OPT_SUBTITLES \"Subtitles\"\n\n");
    EXPECT_EQ(RunIn(kChecker, {}, dir).out,
              "strings.fre:8:1: warning: translation was made for 'Music volume'; the reference "
              "is now 'Music volume level'\n"
              "strings.eng:8:1: note: reference value here\n"
              "0 errors, 1 warning in 2 files\n");
    // The same file is used again without a new export, so the two units imported before come in a
    // second time and must do no harm.
    Tool({"fix", file, "OPT_MUSIC", "Niveau du volume de la musique"}, dir);
    run = RunIn(kImporter, {file}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    RunResult check = RunIn(kChecker, {}, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "0 errors, 0 warnings in 2 files\n");
  }
}

TEST(TranslationStateTest, WhatAnImportRecordsIsWhatTheTranslatorSaw) {
  // A file exported before the change, taken with --accept-stale, was
  // translated from the old text, and a stale unit taken while still fuzzy
  // was made for the text it stands beside: the records stay, and so do the
  // warnings.
  const std::vector<std::vector<std::string>> cases = {
      {"--accept-stale", "old.po"},
      {"--accept-stale", "old.xlf"},
      {"--include-fuzzy", "fre.po"},
      {"--include-fuzzy", "fre.xlf"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    ScratchDir dir;
    WriteRecorded(dir);
    const std::string before = Records(dir);
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kChangedEnglish));
    // These exports come after the English has changed, so their stale units are fuzzy and carry
    // the old text beside the new. The old.po and old.xlf from WriteRecorded know only the old
    // English.
    ASSERT_EQ(RunIn(kExporter, {"fre"}, dir).status, 0);
    ASSERT_EQ(RunIn(kExporter, {"-o", "fre.xlf", "fre"}, dir).status, 0);
    RunResult run = RunIn(kImporter, args, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Records(dir), before);
    const std::string check = RunIn(kChecker, {}, dir).out;
    // Picks out the last line: the search starts before the final line break, finds the one that
    // ends the line above, and takes what follows it.
    EXPECT_EQ(check.substr(check.rfind('\n', check.size() - 2) + 1),
              "0 errors, 3 warnings in 2 files\n");
  }
}

TEST(TranslationStateTest, AReexportKeepsWhatTheTranslatorWrote) {
  for (const char* file : {"fre.po", "fre.xlf"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    WriteRecorded(dir);
    ASSERT_EQ(RunIn(kExporter, {"-o", file, "fre"}, dir).status, 0);
    // The translator comments one unit and has a new translation of
    // another in the works, not imported yet.
    Tool({"note", file, "MENU_START", "checked with the UI team"}, dir);
    Tool({"set", file, "MENU_QUIT", "Quitter le jeu"}, dir);
    // The unit now differs from strings.fre, which still says "Quitter", and is marked as
    // unfinished. An export that simply took the French from strings.fre would lose the
    // translator's draft.
    Tool({"fuzzy", file, "MENU_QUIT"}, dir);
    const std::string edited = ReadFileBytes(dir.File(file));
    // Meanwhile the writers change one string, add one and drop one.
    WriteFileBytes(dir.File("strings.eng"),
                   SourceFileBytes(u"STR_MENU_START\nNew Game\nSTR_MENU_QUIT\nQuit\n"
                                   u"STR_MENU_LOAD\nLoad game\n"
                                   u"STR_OPT_MUSIC\nMusic volume level\n$\n"));
    RunResult run = RunIn(kExporter, {"-o", file, "fre"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string updated = ReadFileBytes(dir.File(file));
    // Both strings keep their line numbers in the new English, 1 and 3, as MENU_LOAD goes in after
    // them. The whole entry can therefore be compared, line reference included.
    for (const char* id : {"MENU_START", "MENU_QUIT"}) {
      SCOPED_TRACE(id);
      // Entry returns an empty string for a unit it can't find, so without this check two missing
      // units would pass as equal.
      EXPECT_NE(Entry(edited, id), "");
      EXPECT_EQ(Entry(updated, id), Entry(edited, id));
    }
    // The dropped unit as it was, kept as obsolete (in XLIFF, not to translate).
    const bool po = file[4] == 'p';
    // MENU_LOAD lands at its place in strings.eng, with an empty translation, while the dropped
    // unit moves to the end. OPT_MUSIC is stale because its record still says "Music volume".
    EXPECT_EQ(Tool({"units", file}, dir),
              std::string("[\"MENU_START\", \"New Game\", \"Nouvelle partie\", false, false]\n"
                          "[\"MENU_QUIT\", \"Quit\", \"Quitter le jeu\", true, false]\n"
                          "[\"MENU_LOAD\", \"Load game\", \"\", false, false]\n"
                          "[\"OPT_MUSIC\", \"Music volume level\", \"Volume de la musique\", true, "
                          "false]\n") +
                  (po ? "[\"OPT_SUBTITLES\", \"Subtitles\", \"Sous-titres\", false, true]\n"
                      : "[\"OPT_SUBTITLES\", \"Subtitles\", \"Sous-titres\", false, false]\n"));
    if (!po) {
      EXPECT_NE(Entry(updated, "OPT_SUBTITLES").find(" translate=\"no\">"), std::string::npos);
    }
    EXPECT_EQ(Tool({"previous", file, "OPT_MUSIC"}, dir), "Music volume\n");
    // Once more with nothing changed: the same bytes.
    run = RunIn(kExporter, {"-o", file, "fre"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.File(file)), updated);
    // --overwrite starts again from the sources.
    run = RunIn(kExporter, {"--overwrite", "-o", file, "fre"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // Writing to standard output meets no earlier file, so this export is built from the sources
    // alone. It has no file name whose ending could choose the format, hence --format.
    EXPECT_EQ(ReadFileBytes(dir.File(file)), RunIn(kExporter, {"-o", "-", "--format",
                                                               po ? "po" : "xliff",
                                                               "fre"}, dir).out);
  }
}

TEST(TranslationStateTest, AnUntouchedFileIsUpdatedToTheSameBytes) {
  for (const char* format : {"po", "xliff"}) {
    SCOPED_TRACE(format);
    ScratchDir dir;
    // The sample files replace the short strings here, and nothing has been imported, so there is
    // no state file either.
    CopyExamples(dir);
    const std::string file = std::string("fre.") + (format[0] == 'p' ? "po" : "xlf");
    // The first run creates the file and the second, with the same arguments, finds it there and
    // updates it.
    ASSERT_EQ(RunIn(kExporter, {"-o", file, "fre"}, dir).status, 0);
    const std::string fresh = ReadFileBytes(dir.File(file));
    RunResult run = RunIn(kExporter, {"-o", file, "fre"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.File(file)), fresh);
  }
}

TEST(TranslationStateTest, OnlyTheStatesAsked) {
  ScratchDir dir;
  WriteRecorded(dir);
  // MENU_START and OPT_MUSIC stale, MENU_QUIT untranslated.
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kChangedEnglish));
  WriteFileBytes(dir.File("strings.fre"),
                 SourceFileBytes(u"STR_MENU_START\nNouvelle partie\n"
                                 u"STR_OPT_SUBTITLES\nSous-titres\n"
                                 u"STR_OPT_MUSIC\nVolume de la musique\n$\n"));
  struct Case {
    const char* states;
    std::vector<std::string> written;
  };
  // Units come out in the order of strings.eng, whatever the order of the states:
  // "untranslated,stale" still gives MENU_START before MENU_QUIT. In this folder "stale" and
  // "fuzzy" choose the same units.
  const std::vector<Case> cases = {
      {"stale", {"MENU_START", "OPT_MUSIC"}},
      {"fuzzy", {"MENU_START", "OPT_MUSIC"}},
      {"untranslated", {"MENU_QUIT"}},
      {"translated", {"OPT_SUBTITLES"}},
      {"untranslated,stale", {"MENU_START", "MENU_QUIT", "OPT_MUSIC"}},
      {"translated,untranslated,stale", {"MENU_START", "MENU_QUIT", "OPT_SUBTITLES", "OPT_MUSIC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    RunResult run = RunIn(kExporter, {"--only", c.states, "-o", "-", "fre"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contexts(run.out), c.written);
    run = RunIn(kExporter, {"--only", c.states, "-o", "-", "--format", "xliff", "fre"}, dir);
    std::vector<std::string> units;
    // The resname attribute stands once in each unit, so collecting its values gives the
    // identifiers in file order. The 9 is the length of the text searched for, up to and including
    // the quote.
    for (size_t at = run.out.find("resname=\""); at != std::string::npos;
         at = run.out.find("resname=\"", at + 1))
      units.push_back(run.out.substr(at + 9, run.out.find('"', at + 9) - at - 9));
    EXPECT_EQ(units, c.written);
  }
  // One unknown state refuses the whole list, even though "stale" before it is valid.
  RunResult wrong = RunIn(kExporter, {"--only", "stale,new", "fre"}, dir);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "exportstrings: --only takes states from untranslated, stale, fuzzy and translated, "
            "not 'new'\nTry 'exportstrings --help'.\n");

  // Into a file that holds other units, those stay: --only chooses what is added.
  WriteFileBytes(dir.File("vendor.po"),
                 RunIn(kExporter, {"--only", "stale", "-o", "-", "fre"}, dir).out);
  RunResult run = RunIn(kExporter, {"--only", "untranslated", "-o", "vendor.po", "fre"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // MENU_QUIT is put between the two units already there, at its place in strings.eng, not at the
  // end.
  EXPECT_EQ(Contexts(ReadFileBytes(dir.File("vendor.po"))),
            (std::vector<std::string>{"MENU_START", "MENU_QUIT", "OPT_MUSIC"}));
}

TEST(TranslationStateTest, WhatCannotBeUpdatedIsLeftAsItWas) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* err;
  };
  // The positions point at the cause where there is one: 3:2 is the Language line just inside its
  // quote, and 1:28 is where the target-language attribute begins. A charset or version that is
  // not supported is reported at 1:1.
  const std::vector<Case> cases = {
      {"another language", "fre.po",
       "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n",
       "fre.po:3:2: error: the file is for the language 'de', not 'fr'\n"},
      {"not PO", "fre.po", "Quitter\n",
       "fre.po:1:1: error: keyword \"Quitter\" unknown\nfre.po:1:1: error: syntax error\n"},
      {"another charset", "fre.po",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
       "fre.po:1:1: error: the file is in the charset ISO-8859-1; only UTF-8 files are updated\n"},
      {"XLIFF 2.0", "fre.xlf",
       "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" "
       "trgLang=\"fr\"><file id=\"f\"/></xliff>",
       "fre.xlf:1:1: error: an XLIFF 2.0 file; only XLIFF 1.2 files are updated\n"},
      {"XLIFF of another language", "fre.xlf",
       "<xliff version=\"1.2\"><file target-language=\"it\"><body/></file></xliff>",
       "fre.xlf:1:28: error: the file is for the language 'it', not 'fr'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kEnglish));
    WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kFrench));
    WriteFileBytes(dir.File(c.file), c.bytes);
    RunResult run = RunIn(kExporter, {"-o", c.file, "fre"}, dir);
    EXPECT_EQ(run.status, 2);
    // Whatever the reason, the same closing line follows it and names the way out, --overwrite.
    EXPECT_EQ(run.err, std::string(c.err) + "exportstrings: cannot update '" + c.file +
                           "', which is left as it was (--overwrite replaces it)\n");
    EXPECT_EQ(ReadFileBytes(dir.File(c.file)), c.bytes);
    // The listing shows that the failed update left no temporary file or other new file behind.
    EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{c.file, "strings.eng", "strings.fre"}));
  }
}

TEST(TranslationStateTest, AMalformedStateStopsBothPrograms) {
  ScratchDir dir;
  WriteRecorded(dir);
  // The first record is well formed. In the second, the value has no quotes, so "New" is taken as
  // the third field and "Game", at column 20, is the text after it that the error names.
  const std::string state = "fre MENU_QUIT \"Quit\"\nfre MENU_START New Game\n";
  WriteFileBytes(dir.File("translation-state.txt"), state);
  // Taken after the broken state is in place and before any program runs, so that a new.po or any
  // other file written in spite of the error would show up at the end.
  const std::vector<std::string> listing = ListDir(dir.path);
  const std::string error =
      "translation-state.txt:2:20: error: text after the record's three fields\n";
  RunResult run = RunIn(kExporter, {"-o", "new.po", "fre"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, error);
  // The old.po is a good file, so the state alone stops this import. Only the import adds "nothing
  // written"; the --record run below prints just the error.
  run = RunIn(kImporter, {"old.po"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, error + "importstrings: nothing written\n");
  run = RunIn(kImporter, {"--record", "fre"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, error);
  EXPECT_EQ(ListDir(dir.path), listing);
  EXPECT_EQ(ReadFileBytes(dir.File("translation-state.txt")), state);
}

TEST(TranslationStateTest, RecordingTranslationsByHand) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
    const char* records;
  };
  // The records as WriteRecorded leaves them, expected wherever a run is refused or finds nothing
  // to record.
  const char* stale =
      "fre MENU_QUIT \"Quit\"\n\nfre MENU_START \"New Game\"\n\n"
      "fre OPT_MUSIC \"Music volume\"\n\nfre OPT_SUBTITLES \"Subtitles\"\n\n";
  const std::vector<Case> cases = {
      {"all", {"--record", "fre"}, 0,
       "translation-state.txt: 4 translations of strings.fre recorded as made for the text of "
       "strings.eng\n",
       "",
       "fre MENU_QUIT \"Quit to desktop\"\n\nfre MENU_START \"New game\"\n\n"
       "fre OPT_MUSIC \"Music volume level\"\n\nfre OPT_SUBTITLES \"Subtitles\"\n\n"},
      {"named", {"--record", "fre", "MENU_QUIT"}, 0,
       "translation-state.txt: 1 translation of strings.fre recorded as made for the text of "
       "strings.eng\n",
       "",
       "fre MENU_QUIT \"Quit to desktop\"\n\nfre MENU_START \"New Game\"\n\n"
       "fre OPT_MUSIC \"Music volume\"\n\nfre OPT_SUBTITLES \"Subtitles\"\n\n"},
      {"unknown", {"--record", "fre", "MENU_LOAD"}, 1,
       "translation-state.txt: 0 translations of strings.fre recorded as made for the text of "
       "strings.eng\n",
       "strings.eng: warning: no identifier 'MENU_LOAD'; nothing recorded for it\n", stale},
      {"the reference", {"--record", "eng"}, 2, "",
       "importstrings: --record names a translation, not the reference 'eng'\n"
       "Try 'importstrings --help'.\n",
       stale},
      {"with an import's option", {"--record", "fre", "--accept-stale"}, 2, "",
       "importstrings: --record reads no translation file: --lang, --accept-stale, "
       "--include-fuzzy and --force do not go with it\n"
       "Try 'importstrings --help'.\n",
       stale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteRecorded(dir);
    // Only the English changes. Recording takes the French as it stands and pairs it with this new
    // text, without a translation file.
    WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kChangedEnglish));
    RunResult run = RunIn(kImporter, c.args, dir);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Records(dir), c.records);
  }
  // A translation that is missing is not recorded.
  ScratchDir dir;
  // This folder has no state file yet, so the recording has to create it.
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(u"STR_MENU_QUIT\nQuitter\n$\n"));
  RunResult run = RunIn(kImporter, {"--record", "fre", "MENU_START", "MENU_QUIT"}, dir);
  // The status is 1 because one identifier was passed over, yet the other is still recorded. The
  // warning names strings.fre, where the translation is missing; an identifier unknown to the
  // reference is reported against strings.eng instead.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "strings.fre: warning: no translation of 'MENU_START'; nothing recorded for it\n");
  EXPECT_EQ(Records(dir), "fre MENU_QUIT \"Quit\"\n\n");
}

TEST(TranslationStateTest, TheReadmesWorkedExampleRunsAsShown) {
  // Run in the checkout as the README says, with the programs of this build
  // for those of build/.
  const std::string first =
      "bin=$PWD/build scratch=$(mktemp -d) && cp examples/strings.* \"$scratch\" && cd "
      "\"$scratch\"  # the samples' copy";
  std::vector<SessionStep> steps = ReadmeSession(ReadFileBytes(README_PATH), first);
  ASSERT_FALSE(steps.empty()) << "no session that starts with: " << first;
  // Makes sure the session was read to its end, where it leaves and removes the scratch folder it
  // made.
  EXPECT_EQ(steps.back().command, "cd - > /dev/null && rm -rf \"$scratch\"");
  // The folder of the exporter stands for the whole build, so the programs that the session runs
  // must lie side by side in it.
  const std::string bin = kExporter.substr(0, kExporter.rfind('/'));
  // The 10 is the length of "$PWD/build". The single quotes keep a path with spaces in one piece
  // for the shell.
  steps[0].command.replace(steps[0].command.find("$PWD/build"), 10, "'" + bin + "'");
  const std::vector<std::string> printed = RunSession(steps, PROJECT_DIR);
  // The counts must match before the loop reads both lists by the same index. On failure the
  // message shows the last output there was, which tells how far the session got.
  ASSERT_EQ(printed.size(), steps.size()) << (printed.empty() ? "" : printed.back());
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(printed[i], steps[i].output) << "$ " << steps[i].command;
}

}  // namespace
