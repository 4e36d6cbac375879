// ImportUnits on small files: the bytes of the language's file after an
// import, compared whole, and the counts and reports of units not taken.
#include "interchange/import_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Runs ImportUnits on texts built in memory and compares the resulting bytes, the counts and the
// reports. A test makes units with Unit, wraps them with File and hands them to Import along with
// the bytes of the language's file, or null when there is none yet; Shown turns the findings into
// one string. Most tests share the reference kEnglish, so expected places and line numbers follow
// from its layout. The check for duplicate units is called on its own, without an import.
SourceView View(const std::string& bytes) {
  SourceView view;
  ViewSource(bytes, view);
  return view;
}

// The id goes without the STR_ prefix of the string files: START stands for STR_START. Source and
// target hold real line feeds, not escapes. The fixed position is why expected reports read 7:1;
// tests set flags such as fuzzy afterwards.
ReadUnit Unit(const std::string& id, const std::string& source, const std::string& target) {
  ReadUnit unit;
  unit.id = id;
  unit.source = source;
  unit.target = target;
  unit.line = 7;
  unit.column = 1;
  return unit;
}

// The name opens the expected reports, as in fre.po:7:1. Units keep the order given, which need
// not be the reference's.
TranslationFile File(std::vector<ReadUnit> units) {
  TranslationFile file;
  file.name = "fre.po";
  file.language = "fr";
  file.units = std::move(units);
  return file;
}

// What one ImportUnits call returns and what it fills in through its output arguments, held
// together for the checks.
struct Imported {
  std::string bytes;
  ImportCounts counts;
  MadeFor madeFor;
  DiagnosticList findings;
};

// A null target means that the language has no file yet: ImportUnits then gets a null view and
// lays out a new file from the reference. An empty or short target is still a file and is updated
// in place.
Imported Import(const std::u16string& reference, const std::string* target,
                const TranslationFile& file, const ImportOptions& options = ImportOptions()) {
  const SourceView referenceView = View(SourceFileBytes(reference));
  SourceView targetView;
  if (target)
    ViewSource(*target, targetView);
  Imported result;
  result.bytes = ImportUnits(referenceView, "strings.eng", target ? &targetView : nullptr, file,
                             options, result.counts, result.madeFor, result.findings);
  return result;
}

// Joins the reports in the order they were made, so one comparison checks their number, order and
// wording. An empty string means that nothing was reported.
std::string Shown(const DiagnosticList& findings) {
  std::string shown;
  for (const Diagnostic& diagnostic : findings)
    shown += FormatDiagnostic(diagnostic);
  return shown;
}

const std::u16string kEnglish =
    u"; Menus\r\nSTR_START\r\nStart\r\nSTR_LOAD\r\nLoad\r\n\r\n; Dialogue\r\nSTR_HELLO\r\n"
    u"Hello, %s!\r\nSTR_BYE\r\nBye\\nnow\r\n$\r\nSTR_AFTER\r\nnot read\r\n";

// The three numbers that close each case are these counts in this order: 1, 0, 1 means one unit
// updated, none added and one unchanged.
struct InPlaceCase {
  const char* name;
  std::string target;                 // the language's file before
  std::vector<ReadUnit> units;
  std::string expected;               // and after
  size_t updated, added, unchanged;
};

// New identifiers are placed by the reference's order, not by that of the units. With START in the
// file and the units HELLO, LOAD, the result is START, LOAD, HELLO: LOAD goes after START, and
// HELLO after the LOAD just added. Comparing whole files also shows that comments, line ends and
// unknown lines around a change stay as they were.
TEST(ImportMergeTest, ChangesOnlyWhatTheTranslationsChange) {
  const std::vector<InPlaceCase> cases = {
      {"a changed value replaces its value line alone, CR LF kept",
       SourceFileBytes(u"; fr\r\nSTR_START\r\nD\u00E9but\r\nSTR_LOAD\r\nCharger\r\n$ fin\r\nx"),
       {Unit("START", "Start", "D\u00E9marrer"), Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"; fr\r\nSTR_START\r\nD\u00E9marrer\r\nSTR_LOAD\r\nCharger\r\n$ fin\r\nx"),
       1, 0, 1},
      {"LF line ends, escapes written back",
       SourceFileBytes(u"STR_BYE\nAu revoir\n$\n"),
       {Unit("BYE", "Bye\nnow", "Au revoir\nmaintenant \\o/\rfin")},
       SourceFileBytes(u"STR_BYE\nAu revoir\\nmaintenant \\\\o/\\rfin\n$\n"), 1, 0, 0},
      {"a missing identifier goes after the closest earlier one the file has",
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\n; dialogue\r\nSTR_BYE\r\nSalut\r\n$\r\n"),
       {Unit("HELLO", "Hello, %s!", "Bonjour, %s !"), Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\nSTR_LOAD\r\nCharger\r\nSTR_HELLO\r\n"
                       u"Bonjour, %s !\r\n; dialogue\r\nSTR_BYE\r\nSalut\r\n$\r\n"),
       0, 2, 0},
      {"HELLO after LOAD, which was just added; with the file's LF line ends",
       SourceFileBytes(u"STR_START\nD\u00E9marrer\n$\n"),
       {Unit("HELLO", "Hello, %s!", "Bonjour, %s !"), Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_START\nD\u00E9marrer\nSTR_LOAD\nCharger\nSTR_HELLO\nBonjour, %s !\n$\n"),
       0, 2, 0},
      {"without an earlier one: before the first definition and its comments",
       SourceFileBytes(u"; top\r\n\r\n; bye\r\nSTR_BYE\r\nSalut\r\n$\r\n"),
       {Unit("START", "Start", "D\u00E9marrer")},
       SourceFileBytes(u"; top\r\n\r\nSTR_START\r\nD\u00E9marrer\r\n; bye\r\nSTR_BYE\r\nSalut\r\n$\r\n"),
       0, 1, 0},
      {"a file without an end line or a last line feed gets one before the addition",
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer"),
       {Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\nSTR_LOAD\r\nCharger\r\n"), 0, 1, 0},
      {"an empty file keeps its byte-order mark and gets the end line's place",
       SourceFileBytes(u"$\r\n"),
       {Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_LOAD\r\nCharger\r\n$\r\n"), 0, 1, 0},
      {"untranslated units change nothing: no blank value, no new identifier",
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\n$\r\n"),
       {Unit("START", "Start", ""), Unit("LOAD", "Load", "")},
       SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\n$\r\n"), 0, 0, 0},
      {"an odd last byte, a foreign first two bytes and unknown lines stay",
       std::string("\xFE\xFF", 2) + Utf16Bytes(u"STR_START\r\nX\r\n?? STR_OWN\r\nmine\r\n$") + "\x07",
       {Unit("START", "Start", "Y")},
       std::string("\xFE\xFF", 2) + Utf16Bytes(u"STR_START\r\nY\r\n?? STR_OWN\r\nmine\r\n$") + "\x07",
       1, 0, 0},
      {"an identifier twice in the file: the first definition, which was exported, alone",
       SourceFileBytes(u"STR_LOAD\r\na\r\nSTR_LOAD\r\nb\r\n$\r\n"),
       {Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_LOAD\r\nCharger\r\nSTR_LOAD\r\nb\r\n$\r\n"), 1, 0, 0},
      {"the first definition as it is, though a later one differs: unchanged",
       SourceFileBytes(u"STR_LOAD\r\nCharger\r\nSTR_LOAD\r\nb\r\n$\r\n"),
       {Unit("LOAD", "Load", "Charger")},
       SourceFileBytes(u"STR_LOAD\r\nCharger\r\nSTR_LOAD\r\nb\r\n$\r\n"), 0, 0, 1},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Imported result = Import(kEnglish, &c.target, File(c.units));
    EXPECT_EQ(result.bytes, c.expected);
    EXPECT_EQ(result.counts.updated, c.updated);
    EXPECT_EQ(result.counts.added, c.added);
    EXPECT_EQ(result.counts.unchanged, c.unchanged);
    // An empty translation is passed over without a report, so even the case with untranslated
    // units expects nothing here.
    EXPECT_EQ(Shown(result.findings), "");
  }
}

// One unit for each reason to leave a translation out. The target must come back byte for byte,
// and the reports follow the order of the units. The obsolete unit is neither counted nor
// reported, which is why five units give only one stale, one fuzzy and two skipped.
TEST(ImportMergeTest, UnitsNotTaken) {
  const std::string target = SourceFileBytes(u"STR_START\r\nD\u00E9marrer\r\nSTR_HELLO\r\nSalut %s\r\n$\r\n");
  ReadUnit fuzzy = Unit("START", "Start", "Commencer");
  fuzzy.fuzzy = true;
  ReadUnit obsolete = Unit("GONE", "x", "y");
  obsolete.obsolete = true;
  const TranslationFile file = File({
      Unit("LOAD", "Loading", "Chargement"),   // stale: the reference says Load
      fuzzy,
      Unit("HELLO", "Hello, %s!", "Bonjour %d"),  // placeholders differ
      Unit("NOPE", "x", "y"),                  // not in the reference
      obsolete,                                // kept in the file only
  });
  Imported result = Import(kEnglish, &target, file);
  EXPECT_EQ(result.bytes, target);
  EXPECT_EQ(ShowCounts(result.counts),
            "0 updated, 0 added, 0 unchanged, 0 untranslated, 1 stale, 1 fuzzy, 2 skipped");
  EXPECT_EQ(Shown(result.findings),
            "fre.po:7:1: warning: stale translation of 'LOAD': the text in strings.eng has "
            "changed since the export; not taken (--accept-stale takes it)\n"
            "fre.po:7:1: warning: the translation of 'START' is marked as needing work (fuzzy); "
            "not taken (--include-fuzzy takes it)\n"
            "fre.po:7:1: warning: placeholders of 'HELLO' differ from the reference: %d here, "
            "%s in strings.eng; skipped (--force takes it)\n"
            "fre.po:7:1: warning: 'NOPE' is not an identifier of strings.eng; skipped\n");

  // The three options lift the stale, fuzzy and placeholder refusals: START and HELLO are updated
  // and LOAD is added after START. NOPE is still skipped, since without an identifier in the
  // reference it has no place to go.
  ImportOptions all;
  all.acceptStale = all.includeFuzzy = all.force = true;
  result = Import(kEnglish, &target, file, all);
  EXPECT_EQ(result.bytes,
            SourceFileBytes(u"STR_START\r\nCommencer\r\nSTR_LOAD\r\nChargement\r\nSTR_HELLO\r\n"
                            u"Bonjour %d\r\n$\r\n"));
  EXPECT_EQ(ShowCounts(result.counts),
            "2 updated, 1 added, 0 unchanged, 0 untranslated, 0 stale, 0 fuzzy, 1 skipped");
}

TEST(ImportMergeTest, UnitsFoundByTheirReferenceLineWhenTheIdIsNoIdentifier) {
  // A converter that drops msgctxt keeps the "#:" reference; line 4 is STR_LOAD.
  ReadUnit unit = Unit("17", "Load", "Charger");
  unit.locationFile = "strings.eng";
  unit.locationLine = 4;
  ReadUnit elsewhere = Unit("18", "Start", "Go");
  elsewhere.locationFile = "strings.eng";
  elsewhere.locationLine = 3;  // a value line: no identifier there
  ReadUnit again = Unit("19", "Load", "Encore");
  again.locationFile = "strings.eng";
  again.locationLine = 4;
  const std::string target = SourceFileBytes(u"STR_LOAD\r\nx\r\n$\r\n");
  Imported result = Import(kEnglish, &target, File({unit, elsewhere, again}));
  EXPECT_EQ(result.bytes, SourceFileBytes(u"STR_LOAD\r\nCharger\r\n$\r\n"));
  EXPECT_EQ(result.counts.skipped, 2u);
  EXPECT_EQ(Shown(result.findings),
            "fre.po:7:1: warning: strings.eng:3, where the unit comes from, holds no identifier; "
            "skipped\n"
            "fre.po:7:1: warning: a second translation of 'LOAD'; skipped\n");
}

// LOAD and BYE have empty targets, so their definitions are left out, while the blank line and the
// comment above HELLO stay. START and HELLO count as added although there was no file to add to.
TEST(ImportMergeTest, NewFileFromTheReferenceLayout) {
  // The translated definitions with the reference's comments and line ends;
  // an untranslated one goes with the comment block above it; nothing after the end line.
  Imported result = Import(kEnglish, nullptr,
                           File({Unit("START", "Start", "D\u00E9marrer"), Unit("LOAD", "Load", ""),
                                 Unit("HELLO", "Hello, %s!", "Salut, %s"),
                                 Unit("BYE", "Bye\nnow", "")}));
  EXPECT_EQ(result.bytes,
            SourceFileBytes(u"; Menus\r\nSTR_START\r\nD\u00E9marrer\r\n\r\n; Dialogue\r\n"
                            u"STR_HELLO\r\nSalut, %s\r\n$\r\n"));
  EXPECT_EQ(result.counts.added, 2u);
  EXPECT_EQ(result.counts.untranslated, 2u);
}

// The error stands at the later unit and the note at the first one. LOAD between them shows that
// duplicates need not be neighbours.
TEST(ImportMergeTest, DuplicateUnitsAreAnError) {
  TranslationFile file = File({Unit("START", "Start", "a"), Unit("LOAD", "Load", "b"),
                               Unit("START", "Start", "c")});
  file.units[0].line = 3;
  file.units[2].line = 12;
  DiagnosticList out;
  EXPECT_FALSE(CheckDuplicateUnits(file, out));
  EXPECT_EQ(Shown(out),
            "fre.po:12:1: error: duplicate unit 'START'\n"
            "fre.po:3:1: note: first unit 'START' here\n");
}

// The guard takes what the checker passes and refuses what it finds an error
// in: it applies the same placeholder rules.
TEST(ImportMergeTest, PlaceholderGuardFollowsTheCheckersRules) {
  // Numbered conversions may change places, as %2$s before %1$s does, because each still names its
  // argument. A change of type, as from %d to %ld, is refused.
  const struct {
    std::string reference;
    std::string translation;
    std::string refused;  // the report, or "" when the translation is taken
  } cases[] = {
      {"%s hits %s for %d.", "%2$s wird von %1$s f\u00FCr %3$d getroffen.", ""},
      {"Gain 50% health", "Gagnez 50 % de sant\u00E9", ""},
      {"Volume: %d%%", "Volume : %d %%", ""},
      {"Score: {0} of {1}", "Punkte: {1} von {0}", ""},
      {"Name: %12s", "Nom : %s", ""},  // a width that differs is a warning, not an error
      {"Hello {name}", "Ciao {nome}",
       "fre.po:7:1: warning: brace placeholders of 'A' differ from the reference: {nome} here, "
       "{name} in strings.eng; skipped (--force takes it)\n"},
      {"%s and %s", "%1$s et %s",
       "fre.po:7:1: warning: placeholders of 'A' mix numbered and plain conversions: %1$s %s; "
       "formatters refuse a string with both; skipped (--force takes it)\n"},
      {"%d%% off", "%d % de remise",
       "fre.po:7:1: warning: a percent sign in 'A' is not written %% in a string with "
       "placeholders: formatters read '% d' as a placeholder; skipped (--force takes it)\n"},
      {"Gain %d health.", "Gagnez %ld points.",
       "fre.po:7:1: warning: placeholders of 'A' differ from the reference: %ld here, %d in "
       "strings.eng; skipped (--force takes it)\n"},
  };
  for (const auto& c : cases) {
    // Widens byte by byte, which is right for ASCII only, so the references in the table must stay
    // ASCII. The translations go into the unit as they are and may hold other characters.
    std::u16string reference;
    for (char unit : c.reference)
      reference += static_cast<char16_t>(unit);
    // The reference file is built from the same text as the unit's source, so the unit cannot be
    // stale and only the placeholder rules can refuse it. With no target, a translation that is
    // taken counts as one added.
    Imported result = Import(u"STR_A\r\n" + reference + u"\r\n$\r\n", nullptr,
                             File({Unit("A", c.reference, c.translation)}));
    EXPECT_EQ(Shown(result.findings), c.refused) << c.translation;
    EXPECT_EQ(result.counts.added, c.refused.empty() ? 1u : 0u) << c.translation;
  }
}

}  // namespace
