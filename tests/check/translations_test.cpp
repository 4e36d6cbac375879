// Placeholders as translators write them: correct translations in the four
// languages that must give no finding of any check, planted faults that
// must give exactly their rule, and gettext's format check on the printf
// cases as a second opinion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/braces.h"
#include "check/placeholders.h"
#include "check/quality.h"
#include "required_tool.h"
#include "source/utf8.h"
#include "test_util.h"
#include "translation_case.h"

namespace {

// Professional translations, each right: percent signs in running text,
// reordered arguments, %% beside placeholders, and brace placeholders.
const TranslationCase kCorrect[] = {
    // French: a space before the percent sign and the colon.
    {"fre", u"Gain 50% health and 20% speed.", u"Gagnez 50 % de sant\u00E9 et 20 % de vitesse.",
     ""},
    {"fre", u"+20% speed", u"+20\u00A0% de vitesse", ""},
    {"fre", u"100% complete", u"Termin\u00E9 \u00E0 100 %", ""},
    {"fre", u"Volume: %d%%", u"Volume : %d %%", ""},
    {"fre", u"%s hits %s for %d.", u"%2$s subit %3$d d\u00E9g\u00E2ts de %1$s.", ""},
    {"fre", u"Score: {0} of {1}", u"Score : {0} sur {1}", ""},
    {"fre", u"{npc} offers {1:N0} gold for {0}.",
     u"Pour {0}, {npc} propose {1:N0} pi\u00E8ces d\u2019or.", ""},
    {"fre", u"[Persuade %d%%] Surely we can agree.",
     u"[Persuasion %d %%] Nous pouvons s\u00FBrement nous entendre.", ""},
    // German: reordering is how the verb goes to the end.
    {"ger", u"%s hits %s for %d.", u"%2$s wird von %1$s f\u00FCr %3$d getroffen.", ""},
    {"ger", u"100% complete", u"100 % abgeschlossen", ""},
    {"ger", u"Gain 50% health and 20% speed.", u"Erhalte 50 % Gesundheit und 20 % Tempo.", ""},
    {"ger", u"%s has %d%% health left.", u"%1$s hat noch %2$d %% Gesundheit.", ""},
    {"ger", u"Day %d, %02d:%02d", u"Tag %1$d, %2$02d:%3$02d", ""},
    {"ger", u"%.*s", u"%2$.*1$s", ""},
    {"ger", u"{player}, {npc} has been waiting for you.", u"{player}, {npc} hat auf dich gewartet.",
     ""},
    {"ger", u"Last saved: {0:MM/dd/yyyy}", u"Zuletzt gespeichert: {0:dd.MM.yyyy}", ""},
    {"ger", u"Reward: {0:N0} gold and {1} XP", u"Belohnung: {1} EP und {0:N0} Gold", ""},
    // Italian: the percent sign right after the number.
    {"ita", u"Gain 50% health and 20% speed.",
     u"Ottieni il 50% di salute e il 20% di velocit\u00E0.", ""},
    {"ita", u"%s's %s", u"%2$s di %1$s", ""},
    {"ita", u"Merchants give you a 10%% discount.", u"I mercanti ti fanno uno sconto del 10%%.",
     ""},
    {"ita", u"Press {0} to jump", u"Premi {0} per saltare", ""},
    {"ita", u"{color:red}Low health!{/color} {0} HP", u"{color:red}Salute bassa!{/color} {0} PS",
     ""},
    {"ita", u"Type {{name}} in the field", u"Digita {{name}} nel campo", ""},
    // Spanish: inverted marks, a space before the percent sign.
    {"spa", u"%s hits %s for %d.", u"%2$s recibe %3$d de da\u00F1o de %1$s.", ""},
    {"spa", u"Save 25% on all potions!", u"\u00A1Ahorra un 25 % en todas las pociones!", ""},
    {"spa", u"%d%% complete", u"%d %% completado", ""},
    {"spa", u"{0} of {1} enemies defeated", u"Enemigos derrotados: {0} de {1}", ""},
    {"spa", u"{color:gold}{0}{/color} joined the party.",
     u"{color:gold}{0}{/color} se ha unido al grupo.", ""},
};

// One fault per row, and the one finding it gives.
const TranslationCase kFaults[] = {
    {"fre", u"Gain %d health.", u"Gagnez %ld points de sant\u00E9.",
     "placeholders: placeholders differ from the reference: %ld here, %d in strings.eng\n"},
    {"ger", u"%s hits %s for %d.", u"%2$s wird von %2$s f\u00FCr %3$d getroffen.",
     "placeholders: placeholders differ from the reference: %2$s %2$s %3$d here, %s %s %d in "
     "strings.eng\n"},
    {"ger", u"%s hits %s for %d.", u"%2$s wird von %1$d f\u00FCr %3$s getroffen.",
     "placeholders: placeholders differ from the reference: %2$s %1$d %3$s here, %s %s %d in "
     "strings.eng\n"},
    {"spa", u"%s scored %d", u"%d: %s",
     "placeholders: placeholders differ from the reference: %d %s here, %s %d in strings.eng\n"},
    {"fre", u"%d arrows", u"%d fl\u00E8ches sur %d",
     "placeholders: placeholders differ from the reference: %d %d here, %d in strings.eng\n"},
    {"ita", u"%s and %s", u"%1$s e %s",
     "placeholder-mix: placeholders mix numbered and plain conversions: %1$s %s; formatters "
     "refuse a string with both\n"},
    {"spa", u"%s: %.250s", u"%s: %250s",
     "placeholder-width: width or precision of placeholders differs from the reference: %250s "
     "here, %.250s in strings.eng\n"},
    {"fre", u"Name: %12s", u"Nom : %s",
     "placeholder-width: width or precision of placeholders differs from the reference: %s here, "
     "%12s in strings.eng\n"},
    {"ger", u"%s - %.1f kg", u"%2$.2f kg - %1$s",
     "placeholder-width: width or precision of placeholders differs from the reference: %2$.2f "
     "here, %.1f in strings.eng\n"},
    {"ita", u"Volume: %d%%", u"Volume: %d%",
     "percent-sign: a percent sign is not written %% in a string with placeholders: formatters "
     "take '%' for the start of a placeholder\n"},
    {"fre", u"%d%% off everything", u"%d % sur tout",
     "percent-sign: a percent sign is not written %% in a string with placeholders: formatters "
     "read '% s' as a placeholder\n"},
    {"ger", u"100%% complete", u"100 % abgeschlossen",
     "percent-sign: a percent sign is not written %% in a string with placeholders: formatters "
     "read '% a' as a placeholder\n"},
    {"spa", u"%d%% of %d%%", u"%d % de %d %",
     "percent-sign: 2 percent signs are not written %% in a string with placeholders: formatters "
     "read '% d' as a placeholder\n"},
    {"spa", u"Score: {0} of {1}", u"Puntuaci\u00F3n: {0}",
     "brace-placeholders: brace placeholders differ from the reference: {0} here, {0} {1} in "
     "strings.eng\n"},
    {"ita", u"Hello {name}", u"Ciao {nome}",
     "brace-placeholders: brace placeholders differ from the reference: {nome} here, {name} in "
     "strings.eng\n"},
    {"ger", u"{0} gold", u"{0} Gold {2}",
     "brace-placeholders: brace placeholders differ from the reference: {0} {2} here, {0} in "
     "strings.eng\n"},
    // A style brace is markup, never a placeholder as well.
    {"ger", u"{color:red}Danger{/color} {0}", u"{color:red}Gefahr {0}",
     "markup: markup differs from the reference: {color:red} here, {color:red} {/color} in "
     "strings.eng\n"},
    {"fre", u"Hello {name}", u"Bonjour {name}{/name}",
     "markup: markup differs from the reference: {name} {/name} here, {name} in strings.eng\n"},
    // The digits of placeholders are no numbers.
    {"fre", u"%d of 10 pelts", u"%1$d peaux sur 12",
     "numbers: numbers differ from the reference: 12 here, 10 in strings.eng\n"},
    {"ita", u"{1} of 3 keys", u"{1} chiavi su 4",
     "numbers: numbers differ from the reference: 4 here, 3 in strings.eng\n"},
    {"ger", u"Gain 50% health", u"Erhalte 60 % Gesundheit",
     "numbers: numbers differ from the reference: 60 here, 50 in strings.eng\n"},
};

TEST(TranslationsTest, CorrectTranslationsGiveNoFinding) {
  for (const TranslationCase& c : kCorrect)
    EXPECT_EQ(Findings(c), c.found)
        << c.label << ": " << Utf8OfUnits(c.translation);
}

TEST(TranslationsTest, EachFaultGivesExactlyItsRule) {
  for (const TranslationCase& c : kFaults)
    EXPECT_EQ(Findings(c), c.found)
        << c.label << ": " << Utf8OfUnits(c.translation);
}

// A C string literal of PO for `text`.
std::string PoString(const std::u16string& text) {
  std::string quoted = "\"";
  for (char c : Utf8OfUnits(text)) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// gettext reads each printf case as a c-format message: it must refuse the
// translation exactly where the placeholder rules find an error in it
// (a width or precision that differs is a warning, and fine for gettext).
TEST(TranslationsTest, GettextAgreesOnThePrintfCases) {
  SKIP_WITHOUT(PathExists("/usr/bin/msgfmt"), "msgfmt (Debian: gettext)");
  ScratchDir dir;
  std::vector<const TranslationCase*> cases;
  auto take = [&cases](const auto& table) {
    for (const TranslationCase& c : table)
      if (IsFormatString(c.reference) && FindBraceForms(c.reference).empty())
        cases.push_back(&c);
  };
  take(kCorrect);
  take(kFaults);
  ASSERT_GT(cases.size(), 20u);
  for (const TranslationCase* c : cases) {
    WriteFileBytes(dir.File("case.po"),
                   "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                   "#, c-format\nmsgid " + PoString(c->reference) + "\nmsgstr " +
                       PoString(c->translation) + "\n");
    RunResult run =
        RunProgram("/usr/bin/msgfmt", {"--check-format", "-o", "/dev/null", "case.po"}, dir.path);
    const bool refused = run.status != 0;
    const bool error = !PlaceholderError(c->reference, c->translation, "strings.eng").empty();
    EXPECT_EQ(refused, error) << c->label << ": " << Utf8OfUnits(c->translation) << "\n"
                              << run.err;
  }
}

}  // namespace
