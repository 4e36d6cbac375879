// The printf-style placeholders of values, when two lists match, the forms
// no formatter takes, and the brace forms.
#include "check/placeholders.h"

#include <gtest/gtest.h>

#include "check/braces.h"
#include "source/utf8.h"

namespace {

struct PlaceholderCase {
  std::u16string value;
  std::string shown;
};

TEST(FindPlaceholdersTest, ReadsTheConversionGrammar) {
  const PlaceholderCase cases[] = {
      {u"no placeholders", "none"},
      {u"%s and %d", "%s %d"},
      {u"%5.2f%% done", "%5.2f"},  // %% takes no argument: it is text
      {u"%-08.3lf|%+i|%#x|%'d", "%-08.3lf %+i %#x %'d"},
      {u"%*d %.*s %lld %I64u %zu %hhx", "%*d %.*s %lld %I64u %zu %hhx"},
      {u"100% sure", "none"},  // a percent sign before a space is text
      {u"50%", "none"},
      {u"%y %5 %.", "none"},
      {u"%%%s", "%s"},
      {u"%%s", "none"},
      {u"\u20AC%\u20ACs%c", "%c"},
  };
  for (const PlaceholderCase& c : cases)
    EXPECT_EQ(ShowPlaceholders(FindPlaceholders(c.value)), c.shown) << c.shown;
}

struct SameCase {
  std::u16string a;
  std::u16string b;
  bool same;
};

TEST(SamePlaceholdersTest, ComparesNumberKindAndOrder) {
  const SameCase cases[] = {
      {u"%s", u"%s", true},     {u"%5.2f", u"%.1f", true},  // width and precision take no argument
      {u"%d", u"%i", true},                                 // the same conversion
      {u"%-3s", u"%s", true},   {u"%s %d", u"%d %s", false},  // order
      {u"%s", u"%s %s", false},                               // number
      {u"%d", u"%ld", false},                                 // kind: the length modifier
      {u"%d", u"%u", false},    {u"%*d", u"%d", false},       // a star takes an argument
      {u"%%", u"", true},       {u"", u"", true},  // %% takes no argument
      {u"%d%%", u"%d %%", true},
  };
  for (const SameCase& c : cases)
    EXPECT_EQ(SamePlaceholders(FindPlaceholders(c.a), FindPlaceholders(c.b)), c.same)
        << ShowPlaceholders(FindPlaceholders(c.a)) << " / "
        << ShowPlaceholders(FindPlaceholders(c.b));
}

TEST(FindPlaceholdersTest, NumberedConversionsAndPercentSignsInText) {
  const PlaceholderCase cases[] = {
      {u"%2$s %1$s", "%2$s %1$s"},
      {u"%1$-5.2f|%3$'d|%2$lld", "%1$-5.2f %3$'d %2$lld"},
      {u"%2$*1$d %.*3$f", "%2$*1$d %.*3$f"},
      {u"%0$s %$s %1$", "none"},  // no argument 0, no number, no conversion
      // A percent sign right after a digit or right before a space is text.
      {u"Gain 50% health and 20% speed.", "none"},
      {u"Gagnez 50 % de sant\u00E9", "none"},
      {u"100 % abgeschlossen", "none"},
      {u"+20% speed, %d left", "%d"},
      {u"50%d", "none"},
      {u"x%d %", "%d"},
      {u"10%%d", "none"},  // %% first: the d is text
      {u"%d%%%s", "%d %s"},
  };
  for (const PlaceholderCase& c : cases)
    EXPECT_EQ(ShowPlaceholders(FindPlaceholders(c.value)), c.shown) << c.shown;
}

TEST(SamePlaceholdersTest, ComparesByArgumentNumberTypeAndSize) {
  const SameCase cases[] = {
      {u"%s hits %s for %d", u"%2$s von %1$s f\u00FCr %3$d", true},
      {u"%1$s %2$d", u"%s %d", true},
      {u"%s %s", u"%2$s", false},           // argument 1 left out
      {u"%s %d", u"%2$s %1$d", false},      // the types swapped with the numbers
      {u"%d", u"%1$d %1$d", true},          // an argument used twice
      {u"%d", u"%1$d %1$s", false},         // one argument as two types
      {u"%s and %s", u"%1$s e %s", false},  // numbered and plain mixed
      {u"%*d", u"%2$*1$d", true},           // the star's argument comes first
      {u"%*d", u"%d %d", true},             // a star takes an int
      {u"%d", u"%ld", false},               // the size
      {u"%d", u"%hd", false},
      {u"%lld", u"%qd", true},
      {u"%lld", u"%I64d", true},
      {u"%f", u"%lf", true},  // l does not change a double
      {u"%f", u"%Lf", false},
      {u"%u", u"%x", true},   // the same unsigned argument
      {u"%e", u"%g", true},
      {u"%d", u"%u", false},  // signed and unsigned
      {u"%c", u"%d", false},
      {u"%s", u"%S", false},  // a wide string
      {u"%S", u"%ls", true},
  };
  for (const SameCase& c : cases)
    EXPECT_EQ(SamePlaceholders(FindPlaceholders(c.a), FindPlaceholders(c.b)), c.same)
        << ShowPlaceholders(FindPlaceholders(c.a)) << " / "
        << ShowPlaceholders(FindPlaceholders(c.b));
}

TEST(IsFormatStringTest, AConversionOrADoublePercentSign) {
  const struct {
    std::u16string value;
    bool format;
  } cases[] = {
      {u"%d left", true}, {u"100%% done", true}, {u"100% done", false},
      {u"{0} left", false}, {u"", false},        {u"50 %", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFormatString(c.value), c.format) << Utf8OfUnits(c.value);
}

// One value on its own, as the reference (or a language without one) is checked.
TEST(CheckPlaceholderFormsTest, MixesAndBarePercentSigns) {
  const struct {
    std::u16string value;
    std::string id;
    std::string found;
  } cases[] = {
      {u"%1$s and %s", "",
       "placeholder-mix: placeholders mix numbered and plain conversions: %1$s %s; formatters "
       "refuse a string with both\n"},
      {u"%1$*d", "",
       "placeholder-mix: placeholders mix numbered and plain conversions: %1$*d; formatters "
       "refuse a string with both\n"},
      {u"Gain %d health (50% extra)", "BUFF",
       "percent-sign: a percent sign in 'BUFF' is not written %% in a string with placeholders: "
       "formatters read '% e' as a placeholder\n"},
      {u"Gain 50% health", "", ""},  // no placeholders: the percent sign is text
      {u"%d%% of %d%%", "", ""},
      {u"%2$s %1$s", "", ""},
  };
  for (const auto& c : cases) {
    std::string found;
    for (const ValueFinding& finding :
         CheckPlaceholderForms(c.value, IsFormatString(c.value), c.id))
      found += std::string(finding.rule) + ": " + finding.message + "\n";
    EXPECT_EQ(found, c.found) << Utf8OfUnits(c.value);
  }
}

TEST(PlaceholderErrorTest, ErrorsOnlyWithTheIdentifierNamed) {
  EXPECT_EQ(PlaceholderError(u"%s hits %s", u"%2$s trifft %1$s", "strings.eng", "HIT"), "");
  EXPECT_EQ(PlaceholderError(u"Name: %12s", u"Nom : %s", "strings.eng", "NAME"), "");  // a warning
  EXPECT_EQ(PlaceholderError(u"Hello {name}", u"Ciao {nome}", "strings.eng", "HELLO"),
            "brace placeholders of 'HELLO' differ from the reference: {nome} here, {name} in "
            "strings.eng");
  EXPECT_EQ(PlaceholderError(u"%d%%", u"%d %", "strings.eng", "VOL"),
            "a percent sign in 'VOL' is not written %% in a string with placeholders: formatters "
            "take '%' for the start of a placeholder");
}

TEST(FindBraceFormsTest, NumbersNamesAndStyles) {
  const struct {
    std::u16string value;
    std::string forms;  // each form's text, '/' before a closing one's name
  } cases[] = {
      {u"{0} of {1}", "{0}=0 {1}=1"},
      {u"{1:N0} and {0,-8:F2}", "{1:N0}=1 {0,-8:F2}=0"},
      {u"{name}, {player.name}, {_x}", "{name}=name {player.name}=player.name {_x}=_x"},
      {u"{color:red}x{/color} {size=2}", "{color:red}=color {/color}=/color {size=2}=size"},
      {u"{{0}} {{name}}", ""},  // literal braces
      {u"{} { 0} {a b} {-1} {0 {1}", "{1}=1"},
      {u"{0:\nx} {/a:b} {0", ""},
  };
  for (const auto& c : cases) {
    std::string forms;
    for (const BraceForm& form : FindBraceForms(c.value)) {
      if (!forms.empty())
        forms += ' ';
      forms += Utf8OfUnits(c.value.substr(form.at, form.length)) + "=" +
               (form.closing ? "/" : "") + Utf8OfUnits(form.name);
    }
    EXPECT_EQ(forms, c.forms) << Utf8OfUnits(c.value);
  }
}

TEST(BraceRuleTest, StylesAreTheNamesAClosingBraceCloses) {
  const struct {
    std::u16string reference;
    std::u16string translation;
    bool active;
    std::string styles;  // per brace of the translation: "+" a style brace, "-" a placeholder
  } cases[] = {
      {u"{0} of {1}", u"{1} von {0}", true, "--"},
      {u"{color:red}Hot{/color}", u"{color:red}Chaud", true, "+"},  // the reference closes it
      {u"Hi {b}", u"Salut {b}{/b}", true, "++"},                    // the translation closes it
      {u"{b}Bold{/b} {name}", u"{b}Fett{/b} {name}", true, "++-"},
      {u"No braces", u"{0} {color:red}", false, ""},  // prose where the reference has none
  };
  for (const auto& c : cases) {
    const BraceRule rule = BraceRuleOf(c.reference, c.translation);
    EXPECT_EQ(rule.active, c.active) << Utf8OfUnits(c.translation);
    if (!rule.active)
      continue;
    std::string styles;
    for (const BraceForm& form : FindBraceForms(c.translation))
      styles += IsStyleBrace(form, rule) ? '+' : '-';
    EXPECT_EQ(styles, c.styles) << Utf8OfUnits(c.translation);
  }
}

}  // namespace
