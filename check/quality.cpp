// CheckTranslation: blank, untranslated, placeholders, markup, newlines,
// white space at the ends, numbers, end punctuation and length, each a rule
// of its own.
#include "check/quality.h"

#include <algorithm>
#include <set>
#include <utility>

#include "check/braces.h"
#include "check/markup.h"
#include "check/placeholders.h"
#include "check/punctuation.h"
#include "check/rules.h"
#include "check/text_units.h"
#include "table/entry.h"

namespace {

// Compares a translated value with the reference's value and lists what differs. CheckTranslation
// cuts the line ends, settles the blank cases, then runs the Checker's comparisons in a fixed
// order; they append to one list, `found`, so the order of the calls is the order of the findings.
// The word and number rules read a copy from PlainText in which placeholders and markup are
// spaces, so that letters and digits inside them do not count. CountTextWords uses such a copy
// too, but stands apart from the comparison.
bool IsBlankText(std::u16string_view value) {
  return std::all_of(value.begin(), value.end(), [](char16_t unit) {
    return IsWhiteSpaceUnit(unit) || unit == u'\n' || unit == u'\r';
  });
}

// The value with its placeholders and markup blanked out: printf
// conversions, tags, and the brace forms that `braces` counts.
std::u16string PlainText(std::u16string_view value, const BraceRule& braces) {
  // Forms are overwritten with spaces, not cut out: the length stays the same, so positions found
  // in `value` hold in `plain` too, and words on either side of a tag do not run together.
  std::u16string plain(value);
  for (const Placeholder& placeholder : FindPlaceholders(value))
    std::fill_n(plain.begin() + placeholder.at, placeholder.text.size(), u' ');
  for (const MarkupTag& tag : FindMarkup(value, BraceRule()))
    std::fill_n(plain.begin() + tag.at, tag.length, u' ');
  if (braces.active)
    for (const BraceForm& form : FindBraceForms(value))
      std::fill_n(plain.begin() + form.at, form.length, u' ');
  return plain;
}

// Words of two or more letters outside placeholders and markup: "%d min" has one.
size_t CountWords(std::u16string_view value) {
  const std::u16string plain = PlainText(value, BraceRuleOf(value, value));
  size_t words = 0;
  size_t letters = 0;
  for (char16_t unit : plain + u' ') {
    if (IsLetterUnit(unit)) {
      ++letters;
      continue;
    }
    if (letters >= 2)
      ++words;
    letters = 0;
  }
  return words;
}

bool IsWordUnit(char16_t unit) {
  return IsLetterUnit(unit) || IsDigitUnit(unit);
}

std::u16string_view LeadingSpace(std::u16string_view value) {
  size_t n = 0;
  while (n < value.size() && IsWhiteSpaceUnit(value[n]))
    ++n;
  return value.substr(0, n);
}

// The size test comes before the read, so an empty value or one of white space alone stops the
// loop in time. With n at 0, substr starts at the size itself, which is allowed and gives an empty
// view.
std::u16string_view TrailingSpace(std::u16string_view value) {
  size_t n = 0;
  while (n < value.size() && IsWhiteSpaceUnit(value[value.size() - 1 - n]))
    ++n;
  return value.substr(value.size() - n);
}

// "2 spaces", "1 no-break space", "none".
std::string ShowSpace(std::u16string_view space) {
  if (space.empty())
    return "none";
  bool allSpaces = std::all_of(space.begin(), space.end(), [](char16_t u) { return u == u' '; });
  if (allSpaces)
    return std::to_string(space.size()) + (space.size() == 1 ? " space" : " spaces");
  std::string shown;
  for (char16_t unit : space) {
    if (!shown.empty())
      shown += ' ';
    shown += unit == u' ' ? "space" : unit == u'\t' ? "tab" : ShowUnit(unit);
  }
  return shown;
}

// The digit runs of `value` outside its placeholders and markup.
std::set<std::u16string> FindNumbers(std::u16string_view value, const BraceRule& braces) {
  if (std::none_of(value.begin(), value.end(), IsDigitUnit))
    return {};
  const std::u16string plain = PlainText(value, braces);
  // A set, so order and repeats make no difference. Runs are kept as text: "1,000" and "1.000"
  // both give 1 and 000 and count as equal, while "7" and "07" differ.
  std::set<std::u16string> numbers;
  for (size_t at = 0; at < plain.size();) {
    if (!IsDigitUnit(plain[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < plain.size() && IsDigitUnit(plain[end]))
      ++end;
    numbers.insert(plain.substr(at, end - at));
    at = end;
  }
  return numbers;
}

std::string ShowNumbers(const std::set<std::u16string>& numbers) {
  return ShowSpaced(numbers, [](const std::u16string& number) {
    return std::string(number.begin(), number.end());  // digits only
  });
}

std::string Ratio(double ratio) {
  // to_string writes six decimals: 2.500000 is cut to 2.5, and 3.000000 to "3.", which then loses
  // its point.
  std::string shown = std::to_string(ratio);
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.')
    shown.pop_back();
  return shown;
}

// Holds views and a reference to the caller's strings, which must outlive it. CheckTranslation
// fills the fields by position, so their order matters.
struct Checker {
  std::u16string_view reference;
  std::u16string_view translation;
  const std::string& referenceName;
  std::vector<QualityFinding> found;

  // "`what` from the reference: `here` here, `there` in the reference", where
  // `what` says what differs ("markup differs").
  void Add(const char* rule, const std::string& what, const std::string& here,
           const std::string& there) {
    found.push_back(Difference(rule, what, here, there, referenceName));
  }

  void Placeholders() {
    for (ValueFinding& finding : ComparePlaceholders(reference, translation, referenceName))
      found.push_back(std::move(finding));
  }

  void Newlines() {
    size_t mine = std::count(translation.begin(), translation.end(), u'\n');
    size_t theirs = std::count(reference.begin(), reference.end(), u'\n');
    if (mine != theirs)
      Add(rules::kNewlines, "the number of \\n differs", std::to_string(mine),
          std::to_string(theirs));
  }

  // The units themselves are compared, so a tab in place of a space differs though the lengths
  // match. The two ends are judged apart and can give a finding each.
  void EndWhitespace() {
    std::u16string_view mine = LeadingSpace(translation);
    std::u16string_view theirs = LeadingSpace(reference);
    if (mine != theirs)
      Add(rules::kEndWhitespace, "white space at the start differs", ShowSpace(mine),
          ShowSpace(theirs));
    mine = TrailingSpace(translation);
    theirs = TrailingSpace(reference);
    if (mine != theirs)
      Add(rules::kEndWhitespace, "white space at the end differs", ShowSpace(mine),
          ShowSpace(theirs));
  }

  void Markup(const BraceRule& braces) {
    std::vector<MarkupTag> mine = FindMarkup(translation, braces);
    std::vector<MarkupTag> theirs = FindMarkup(reference, braces);
    if (!SameMarkup(mine, theirs))
      Add(rules::kMarkup, "markup differs", ShowMarkup(mine), ShowMarkup(theirs));
  }

  void Numbers(const BraceRule& braces) {
    std::set<std::u16string> mine = FindNumbers(translation, braces);
    std::set<std::u16string> theirs = FindNumbers(reference, braces);
    if (mine != theirs)
      Add(rules::kNumbers, "numbers differ", ShowNumbers(mine), ShowNumbers(theirs));
  }

  void EndPunctuation() {
    EndMark theirs = FindEndMark(reference);
    // A reference without an end mark asks for nothing: a reference "Play" accepts "Play!", but a
    // reference "Halt!" does not accept "Halt".
    if (theirs == EndMark::kNone)
      return;
    EndMark mine = FindEndMark(translation);
    if (mine != theirs)
      Add(rules::kEndPunctuation, "end punctuation differs", ShowEndMark(mine),
          ShowEndMark(theirs));
  }

  // Sizes are in UTF-16 units, and a reference shorter than kShortestReference counts as that
  // long: with a ratio of 3, "OK" allows 30 units, and 31 give a finding.
  void Length(double maxRatio) {
    // The ratio times the reference's length, rounded down; a ratio such as
    // 2.3 is a little less as a double, and 2.3 times 100 must still be 230.
    const double limit =
        maxRatio * static_cast<double>(std::max(reference.size(), kShortestReference));
    const size_t longest = static_cast<size_t>(limit + limit * 1e-9);
    if (translation.size() > longest)
      found.push_back(QualityFinding{
          rules::kLength, "translation of " + std::to_string(translation.size()) +
                              " units is more than " + Ratio(maxRatio) + " times as long as " +
                              referenceName + "'s " + std::to_string(reference.size())});
  }
};

}  // namespace

std::vector<QualityFinding> CheckTranslation(std::u16string_view reference,
                                             std::u16string_view translation,
                                             const std::string& referenceName, bool sameOk,
                                             const QualityOptions& options) {
  Checker checker{
      WithoutLineEnd(reference), WithoutLineEnd(translation), referenceName, {}};
  // Tested before the translation, so two blank values give no blank finding, while placeholders
  // that only the translation has still show.
  if (IsBlankText(checker.reference)) {
    checker.Placeholders();
    return checker.found;
  }
  if (IsBlankText(checker.translation)) {
    checker.found.push_back(
        QualityFinding{rules::kBlank, "translation is blank; " + referenceName + "'s is not"});
    return checker.found;
  }
  // A single word such as "OK" can be right in both languages, so it takes two to report. The
  // checks below run even after this finding.
  if (!sameOk && checker.translation == checker.reference && CountWords(checker.reference) >= 2)
    checker.found.push_back(QualityFinding{
        rules::kUntranslated, "translation is the same as " + referenceName + "'s text"});
  // One rule drawn from both texts decides how braces are read, so the markup and number checks
  // treat both sides alike.
  const BraceRule braces = BraceRuleOf(checker.reference, checker.translation);
  checker.Placeholders();
  checker.Markup(braces);
  checker.Newlines();
  checker.EndWhitespace();
  checker.Numbers(braces);
  checker.EndPunctuation();
  checker.Length(options.maxRatio);
  return checker.found;
}

size_t CountTextWords(std::u16string_view value) {
  const std::u16string plain = PlainText(value, BraceRuleOf(value, value));
  size_t words = 0;
  bool inWord = false;
  for (size_t i = 0; i < plain.size(); ++i) {
    const char16_t unit = plain[i];
    // An apostrophe or hyphen between two letters or digits joins them ("don't",
    // "well-known"), and so does a point or comma between digits ("1.2.3", "3,5").
    const char16_t next = i + 1 < plain.size() ? plain[i + 1] : u' ';
    // `inWord` is true only after an earlier unit, so plain[i - 1] exists when it is read. A word
    // unit must follow: "don't" stays one word, "a--b" splits in two, and so does "v.2", whose
    // point has no digit before it.
    const bool joiner =
        inWord && (((unit == u'\'' || unit == 0x2019 || unit == u'-') && IsWordUnit(next)) ||
                   ((unit == u'.' || unit == u',') && IsDigitUnit(plain[i - 1]) &&
                    IsDigitUnit(next)));
    if (IsWordUnit(unit) || joiner) {
      words += inWord ? 0 : 1;
      inWord = true;
    } else {
      inWord = false;
    }
  }
  return words;
}
