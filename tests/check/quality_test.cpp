// The translation-quality checks: one planted fault per row, and correct
// translations in each language's punctuation that must give nothing.
#include "check/quality.h"

#include <gtest/gtest.h>

#include <string>

#include "check/markup.h"
#include "check/punctuation.h"
#include "translation_case.h"

namespace {

// Findings joins all findings of a pair in the order CheckTranslation gives them, and the whole
// text is compared. A row therefore fails on an extra finding or a changed order as well as on a
// missing one. The last row depends on this: 4 against 3 must be reported before the lost
// exclamation mark.
TEST(CheckTranslationTest, PlantedFaults) {
  // A blank translation gives the blank finding alone, although its white space also differs from
  // the reference: U+0020 U+00A0 against "Start" adds no end-whitespace line. In the length row
  // the reference of 2 units counts as 10, so the limit is 3 * 10 = 30 and 33 units exceed it,
  // while the message still names the real length, 2.
  const TranslationCase cases[] = {
      {"blank", u"Start\r", u"\r", "blank: translation is blank; strings.eng's is not\n"},
      {"blank: white space only", u"Start", u" \u00A0",
       "blank: translation is blank; strings.eng's is not\n"},
      {"untranslated", u"New Game\r", u"New Game\r",
       "untranslated: translation is the same as strings.eng's text\n"},
      {"newlines", u"Quit?\nUnsaved progress is lost.", u"Quitter ? La progression est perdue.",
       "newlines: the number of \\n differs from the reference: 0 here, 1 in strings.eng\n"},
      {"white space at the start", u"  Score", u"Punkte",
       "end-whitespace: white space at the start differs from the reference: none here, 2 "
       "spaces in strings.eng\n"},
      {"white space at the end", u"Score: ", u"Punkte:\u00A0",
       "end-whitespace: white space at the end differs from the reference: U+00A0 here, 1 space "
       "in strings.eng\n"},
      {"markup: a tag missing", u"<b>Warning:</b> low health", u"<b>Attention : sant\u00E9",
       "markup: markup differs from the reference: <b> here, <b> </b> in strings.eng\n"},
      {"markup: tags swapped", u"<i>one</i><br/>two", u"<br/><i>uno</i>due",
       "markup: markup differs from the reference: <br/> <i> </i> here, <i> </i> <br/> in "
       "strings.eng\n"},
      {"markup: an attribute value", u"<font color=\"red\">Hot</font>",
       u"<font color=\"rot\">Hei\u00DF</font>",
       "markup: markup differs from the reference: <font color=\"rot\"> </font> here, <font "
       "color=\"red\"> </font> in strings.eng\n"},
      {"markup: a style brace dropped", u"{color:red}Danger{/color}", u"{color:red}Gefahr",
       "markup: markup differs from the reference: {color:red} here, {color:red} {/color} in "
       "strings.eng\n"},
      {"numbers", u"Level 12 of 20", u"Livello 12 di 21",
       "numbers: numbers differ from the reference: 12 21 here, 12 20 in strings.eng\n"},
      {"end punctuation missing", u"Saved.", u"Gespeichert",
       "end-punctuation: end punctuation differs from the reference: none here, '.' in "
       "strings.eng\n"},
      {"end punctuation changed", u"Continue?", u"\u00BFContinuar!",
       "end-punctuation: end punctuation differs from the reference: '!' here, '?' in "
       "strings.eng\n"},
      {"ellipsis dropped", u"Loading\u2026", u"Chargement",
       "end-punctuation: end punctuation differs from the reference: none here, an ellipsis in "
       "strings.eng\n"},
      {"length", u"OK", u"D'accord, c'est tout bon pour moi",
       "length: translation of 33 units is more than 3 times as long as strings.eng's 2\n"},
      {"several at once", u"Wave 3 begins!", u"La vague 4 commence",
       "numbers: numbers differ from the reference: 4 here, 3 in strings.eng\n"
       "end-punctuation: end punctuation differs from the reference: none here, '!' in "
       "strings.eng\n"},
  };
  for (const TranslationCase& c : cases)
    EXPECT_EQ(Findings(c), c.found) << c.label;
}

// These rows guard against false alarms: found is empty, so a single finding of whatever rule
// fails the row. A new or stricter check has to pass all of them.
TEST(CheckTranslationTest, CorrectTranslationsGiveNothing) {
  // Several rows sit just beside a planted fault. "Options" may stay the same because it is one
  // word, whereas "New Game" is reported. "Einverstanden" has 13 units against 2, but 2 counts as
  // 10 and the limit is 30. 10,000 and 10.000 compare as the same number, so the separator must
  // not be part of the comparison. Attributes match whatever their order and quotes, though a
  // changed value is a fault.
  const TranslationCase cases[] = {
      // French: a space or a no-break space before ? ! : ; and guillemets.
      {"French question", u"Quit to desktop?", u"Quitter vers le bureau ?", ""},
      {"French no-break space", u"Halt!", u"Halte\u00A0!", ""},
      {"French narrow no-break space", u"Language:", u"Langue\u202F:", ""},
      {"French guillemets", u"\"Orders,\" he says.", u"\u00AB Ordres \u00BB, dit-il.", ""},
      {"French exclamation in guillemets", u"\"Halt!\"", u"\u00AB Halte ! \u00BB", ""},
      {"French ellipsis", u"Well...", u"Enfin\u2026", ""},
      // Spanish: inverted marks open the sentence.
      {"Spanish question", u"Continue?", u"\u00BFContinuar?", ""},
      {"Spanish exclamation", u"Fine blades, cheap!", u"\u00A1Buenas espadas, baratas!", ""},
      {"Spanish mid-sentence question", u"Are you sure? It cannot be undone.",
       u"\u00BFSeguro? No se puede deshacer.", ""},
      // German and Italian as English, with their quotation marks.
      {"German quotes", u"\"Halt!\"", u"\u201EHalt!\u201C", ""},
      {"German colon", u"Language: English", u"Sprache: Deutsch", ""},
      {"German thousands", u"10,000 gold", u"10.000 Gold", ""},
      {"Italian ellipsis", u"Loading...", u"Caricamento in corso...", ""},
      {"Italian question", u"Quit to desktop?\nProgress is lost.",
       u"Uscire al desktop?\nI progressi andranno persi.", ""},
      // Markup with attributes in another order, and tags at the end.
      {"attribute order", u"<font size=\"2\" color=\"red\">Hot!</font>",
       u"<font color='red' size=2>Chaud !</font>", ""},
      {"end mark inside a closing tag", u"<b>Warning!</b>", u"<b>Achtung!</b>", ""},
      {"a lone angle bracket is text", u"< Back", u"< Zur\u00FCck", ""},
      {"numbered braces are not markup", u"{0} of {1}", u"{1} von {0}", ""},
      // Numbers inside placeholders do not count.
      {"placeholder widths", u"%5.2f%% done", u"%5.2f %% fatto", ""},
      // One word may stay the same; a listed identifier may too.
      {"one word the same", u"Options", u"Options", ""},
      {"short reference counts as 10 units", u"OK", u"Einverstanden", ""},
      {"empty reference", u"", u"", ""},
  };
  for (const TranslationCase& c : cases)
    EXPECT_EQ(Findings(c), c.found) << c.label;
}

// The two arguments a caller can set, each tried on one pair that passes or fails by that argument
// alone.
TEST(CheckTranslationTest, SameOkAndMaxRatio) {
  // Two words are needed here: a single identical word is accepted even without sameOk, so it
  // could not show that the flag does anything.
  const TranslationCase same{"same", u"Dravex Online", u"Dravex Online", ""};
  EXPECT_EQ(Findings(same, true), "");
  EXPECT_EQ(Findings(same, false), "untranslated: translation is the same as strings.eng's text\n");
  const TranslationCase longer{"longer", u"Save the game now", u"Spiel jetzt speichern, bitte sofort",
                           ""};
  // The reference has 17 units, so a ratio of 2.5 allows 42.5 and the 35 units pass. A ratio of
  // 1.5 allows only 25.5, and the same pair is reported.
  EXPECT_EQ(Findings(longer, false, 2.5), "");
  EXPECT_EQ(Findings(longer, false, 1.5),
            "length: translation of 35 units is more than 1.5 times as long as strings.eng's 17\n");
}

// Each pair of rows holds the longest translation allowed and one unit more. The fractional ratios
// are there for rounding: as doubles, 2.3 * 100 and 4.1 * 30 come out just below 230 and 123, so a
// bare comparison with the product would report translations that are exactly at the limit.
TEST(CheckTranslationTest, TheLengthLimitIsInclusive) {
  const struct {
    double ratio;
    size_t reference;
    size_t translation;
    bool found;
  } cases[] = {
      {3, 10, 30, false}, {3, 10, 31, true},    // the limit itself is allowed
      {3, 4, 30, false},  {3, 4, 31, true},     // a short reference counts as 10
      {2.3, 100, 230, false}, {2.3, 100, 231, true},  // 2.3 is a little less as a double
      {4.1, 30, 123, false},  {4.1, 30, 124, true},
      {1.1, 10, 11, false},   {1.1, 10, 12, true},
  };
  for (const auto& c : cases) {
    // Runs of one letter hold no numbers, markup, end marks or white space, and the two letters
    // differ, so the pair is not taken as untranslated. That leaves the length as the only
    // difference to report.
    const TranslationCase pair{"length", std::u16string(c.reference, u'a'),
                           std::u16string(c.translation, u'b'), ""};
    // Only the start of the text is tested, since the message's numbers change with each row. With
    // no finding the text is empty, find gives npos, and the comparison with 0 is false, as the
    // rows at the limit expect.
    EXPECT_EQ(Findings(pair, false, c.ratio).find("length: ") == 0, c.found)
        << c.ratio << " " << c.reference << " " << c.translation;
  }
}

// The mark is searched from the end, past trailing white space, closing quotation marks and tags.
// Three full stops must be recognised before one, or "Wait..." would end in a period and no longer
// match a translation written with U+2026. The ideographic full stop U+3002 counts as a period
// too. In "a > b" the last character is a letter, so there is no mark.
TEST(FindEndMarkTest, LooksBehindSpacesQuotesAndTags) {
  const struct {
    std::u16string value;
    EndMark mark;
  } cases[] = {
      {u"Done.", EndMark::kPeriod},
      {u"Done. \r", EndMark::kPeriod},
      {u"\u00ABFini.\u00BB", EndMark::kPeriod},
      {u"Wait...", EndMark::kEllipsis},
      {u"Wait\u2026", EndMark::kEllipsis},
      {u"<i>Really?</i>", EndMark::kQuestion},
      {u"Note:", EndMark::kColon},
      {u"\u5B8C\u4E86\u3002", EndMark::kPeriod},
      {u"Name", EndMark::kNone},
      {u"", EndMark::kNone},
      {u"a > b", EndMark::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindEndMark(c.value), c.mark) << ShowEndMark(c.mark);
}

// ShowMarkup writes a normal form, which lets differently written tags compare as equal: <br />
// becomes <br/>, and id=y and title='...' get double quotes. An angle bracket opens a tag only
// when a name or slash follows at once and the tag is closed, so "<3", "< b>" and "<b
// unterminated" stay text.
TEST(FindMarkupTest, TagsAndBraces) {
  const struct {
    std::u16string value;
    // Whether style braces count as markup. The same {color:red} text gives two items with true
    // and none with false; {0} is a placeholder and is left out even with true.
    bool braces;
    std::string shown;
  } cases[] = {
      {u"<b>bold</b> and <br/> or <br />", false, "<b> </b> <br/> <br/>"},
      {u"<a href=\"x\" id=y>link</a>", false, "<a href=\"x\" id=\"y\"> </a>"},
      {u"a < b > c, <3, <-, < b>", false, "none"},
      {u"<b unterminated", false, "none"},
      {u"{color:red}x{/color} {0}", true, "{color:red} {/color}"},
      {u"{color:red}x{/color}", false, "none"},
      {u"<p title='a\u20ACb'>", false, "<p title=\"aU+20ACb\">"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShowMarkup(FindMarkup(c.value, c.braces)), c.shown) << c.shown;
}

}  // namespace
