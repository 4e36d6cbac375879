// FindPlaceholders: the printf conversion grammar with argument numbers and
// the percent-sign rule; the comparison of a translation's arguments, widths
// and brace placeholders with the reference's.
#include "check/placeholders.h"

#include <cstring>
#include <map>
#include <set>

#include "base/diagnostic.h"
#include "check/braces.h"
#include "check/text_units.h"

namespace {

bool IsOneOf(char16_t unit, const char* set) {
  return unit != 0 && unit < 0x80 && std::strchr(set, static_cast<char>(unit)) != nullptr;
}

// An argument number "n$" at `at`, moved past it; 0, with `at` as it was,
// when there is none.
size_t ReadArgumentNumber(std::u16string_view value, size_t& at) {
  const size_t start = at;
  size_t number = 0;
  while (at < value.size() && IsDigitUnit(value[at])) {
    number = number < 100000 ? number * 10 + (value[at] - u'0') : number;
    ++at;
  }
  if (at > start && at < value.size() && value[at] == u'$' && number > 0) {
    ++at;
    return number;
  }
  at = start;
  return 0;
}

// A width or a precision's count at `at`: digits, '*' or '*m$', appended to `count`.
void ReadCount(std::u16string_view value, size_t& at, std::string& count) {
  if (at < value.size() && value[at] == u'*') {
    count += '*';
    ++at;
    if (size_t number = ReadArgumentNumber(value, at))
      count += std::to_string(number) + "$";
    return;
  }
  for (; at < value.size() && IsDigitUnit(value[at]); ++at)
    count += static_cast<char>(value[at]);
}

// The length modifiers, longest first so that "ll" wins over "l".
const char* const kLengths[] = {"I64", "I32", "hh", "ll", "h", "l", "L",
                                "j",   "z",   "t",  "q",  "w", "I"};

size_t MatchLength(std::u16string_view value, size_t at) {
  for (const char* length : kLengths) {
    size_t n = std::strlen(length);
    if (at + n > value.size())
      continue;
    bool same = true;
    for (size_t i = 0; i < n; ++i)
      same = same && value[at + i] == static_cast<char16_t>(length[i]);
    if (same)
      return n;
  }
  return 0;
}

// The type of the argument that a conversion takes: the class of the
// conversion (d signed, u unsigned, f floating, c, s, p, n) after its size,
// with each size spelt one way (q and I64 are ll, I is z, w is l).
std::string ArgumentType(std::string length, char conversion) {
  if (length == "q" || length == "I64")
    length = "ll";
  else if (length == "I32")
    length.clear();
  else if (length == "I")
    length = "z";
  else if (length == "w")
    length = "l";
  std::string kind(1, conversion);
  if (IsOneOf(static_cast<char16_t>(conversion), "di")) {
    kind = "d";
  } else if (IsOneOf(static_cast<char16_t>(conversion), "ouxX")) {
    kind = "u";
  } else if (IsOneOf(static_cast<char16_t>(conversion), "eEfFgGaA")) {
    kind = "f";
    if (length == "l")  // %lf is %f
      length.clear();
  } else if (conversion == 'C' || conversion == 'S') {
    kind = conversion == 'C' ? "c" : "s";
    length = "l";
  }
  return length + kind;
}

// The conversion that the percent sign at `start` begins, read as a
// formatter reads it; `next` is then just after it.
bool ReadConversion(std::u16string_view value, size_t start, Placeholder& found, size_t& next) {
  size_t at = start + 1;
  found = Placeholder();
  found.at = start;
  found.position = ReadArgumentNumber(value, at);
  while (at < value.size() && IsOneOf(value[at], "-+ #0'"))
    ++at;
  ReadCount(value, at, found.width);
  if (at < value.size() && value[at] == u'.') {
    found.precision = ".";
    ++at;
    ReadCount(value, at, found.precision);
  }
  const size_t length = MatchLength(value, at);
  const std::string lengthText(value.begin() + at, value.begin() + at + length);
  at += length;
  if (at >= value.size() || !IsOneOf(value[at], "diouxXeEfFgGaAcCsSpn"))
    return false;
  found.type = ArgumentType(lengthText, static_cast<char>(value[at]));
  next = at + 1;
  for (size_t i = start; i < next; ++i)
    found.text += static_cast<char>(value[i]);
  return true;
}

enum class PercentKind {
  kConversion,  // %s, %2$d
  kLiteral,     // %%
  kText,        // a percent sign in running text: 50%, 50 %
  kStray,       // starts no conversion
};

struct PercentSign {
  PercentKind kind;
  Placeholder read;  // the conversion a formatter reads from it; no text when none
};

// Every percent sign of `value` and what it is to the placeholder rules.
std::vector<PercentSign> ReadPercentSigns(std::u16string_view value) {
  std::vector<PercentSign> signs;
  size_t at = value.find(u'%');
  while (at != std::u16string_view::npos) {
    if (at + 1 < value.size() && value[at + 1] == u'%') {
      signs.push_back({PercentKind::kLiteral, Placeholder()});
      at = value.find(u'%', at + 2);
      continue;
    }
    PercentSign sign{PercentKind::kStray, Placeholder()};
    size_t next = at + 1;
    const bool reads = ReadConversion(value, at, sign.read, next);
    if (!reads)
      sign.read = Placeholder();
    const bool text = (at > 0 && IsDigitUnit(value[at - 1])) ||
                      (at + 1 < value.size() && value[at + 1] == u' ');
    if (text)
      sign.kind = PercentKind::kText;
    else if (reads)
      sign.kind = PercentKind::kConversion;
    signs.push_back(sign);
    at = value.find(u'%', sign.kind == PercentKind::kConversion ? next : at + 1);
  }
  return signs;
}

std::vector<Placeholder> ConversionsOf(const std::vector<PercentSign>& signs) {
  std::vector<Placeholder> placeholders;
  for (const PercentSign& sign : signs)
    if (sign.kind == PercentKind::kConversion)
      placeholders.push_back(sign.read);
  return placeholders;
}

bool IsFormatString(const std::vector<PercentSign>& signs) {
  for (const PercentSign& sign : signs)
    if (sign.kind == PercentKind::kConversion || sign.kind == PercentKind::kLiteral)
      return true;
  return false;
}

enum class Numbering { kNone, kPlain, kNumbered, kMixed };

// The arguments that a list of conversions takes, by argument number.
struct Arguments {
  Numbering numbering = Numbering::kNone;
  std::map<size_t, std::string> types;  // "?" for an argument taken as two types
  std::map<size_t, const Placeholder*> conversions;  // the first conversion of each value
};

// m of "*m$" (or ".*m$"); 0 for a plain star.
size_t StarArgument(const std::string& count) {
  const size_t star = count.find('*');
  return star + 1 < count.size() ? std::stoul(count.substr(star + 1)) : 0;
}

Arguments ArgumentsOf(const std::vector<Placeholder>& placeholders) {
  Arguments arguments;
  bool plain = false;
  bool numbered = false;
  size_t next = 1;
  auto take = [&arguments](size_t number, const std::string& type) {
    auto taken = arguments.types.emplace(number, type);
    if (!taken.second && taken.first->second != type)
      taken.first->second = "?";
  };
  for (const Placeholder& placeholder : placeholders) {
    for (const std::string* count : {&placeholder.width, &placeholder.precision}) {
      if (count->find('*') == std::string::npos)
        continue;
      const size_t star = StarArgument(*count);
      if (star == 0) {
        plain = true;
        take(next++, "d");
      } else {
        numbered = true;
        take(star, "d");
      }
    }
    size_t number = placeholder.position;
    if (number == 0) {
      plain = true;
      number = next++;
    } else {
      numbered = true;
    }
    take(number, placeholder.type);
    arguments.conversions.emplace(number, &placeholder);
  }
  arguments.numbering = plain && numbered ? Numbering::kMixed
                        : plain           ? Numbering::kPlain
                        : numbered        ? Numbering::kNumbered
                                          : Numbering::kNone;
  return arguments;
}

// Width and precision as they change the output: a star is a star whatever
// argument it takes, and a precision of "." is ".0".
std::string Shape(const Placeholder& placeholder) {
  auto starless = [](const std::string& count) {
    const size_t star = count.find('*');
    return star == std::string::npos ? count : count.substr(0, star + 1);
  };
  std::string precision = starless(placeholder.precision);
  if (!precision.empty() && precision != ".*") {
    const size_t digits = precision.find_first_not_of('0', 1);
    precision = "." + (digits == std::string::npos ? "0" : precision.substr(digits));
  }
  return starless(placeholder.width) + precision;
}

std::string Of(const std::string& id) {
  return id.empty() ? "" : " of '" + id + "'";
}

// The brace placeholders of `value` under `rule`: each name once, shown as
// it first stands.
std::map<std::u16string, std::string> BracePlaceholders(std::u16string_view value,
                                                        const BraceRule& rule) {
  std::map<std::u16string, std::string> found;
  for (const BraceForm& form : FindBraceForms(value))
    if (!IsStyleBrace(form, rule))
      found.emplace(std::u16string(form.name), ShowUnits(value.substr(form.at, form.length)));
  return found;
}

// "{0} {name}" in the order of the value, or "none".
std::string ShowBraces(std::u16string_view value, const BraceRule& rule) {
  std::vector<std::string> shown;
  std::set<std::u16string> seen;
  for (const BraceForm& form : FindBraceForms(value))
    if (!IsStyleBrace(form, rule) && seen.emplace(form.name).second)
      shown.push_back(ShowUnits(value.substr(form.at, form.length)));
  return ShowSpaced(shown, [](const std::string& text) -> const std::string& { return text; });
}

void CompareBraces(std::u16string_view reference, std::u16string_view translation,
                   const std::string& referenceName, const std::string& id,
                   std::vector<ValueFinding>& found) {
  const BraceRule rule = BraceRuleOf(reference, translation);
  if (!rule.active)
    return;
  const auto mine = BracePlaceholders(translation, rule);
  const auto theirs = BracePlaceholders(reference, rule);
  bool same = mine.size() == theirs.size();
  for (auto a = mine.begin(), b = theirs.begin(); same && a != mine.end(); ++a, ++b)
    same = a->first == b->first;
  if (!same)
    found.push_back(Difference(rules::kBracePlaceholders, "brace placeholders" + Of(id) + " differ",
                               ShowBraces(translation, rule), ShowBraces(reference, rule),
                               referenceName));
}

void CompareArguments(const std::vector<Placeholder>& mine, const std::vector<Placeholder>& theirs,
                      const std::string& referenceName, const std::string& id,
                      std::vector<ValueFinding>& found) {
  const Arguments a = ArgumentsOf(mine);
  const Arguments b = ArgumentsOf(theirs);
  if (a.numbering == Numbering::kMixed || b.numbering == Numbering::kMixed)
    return;  // no argument numbers to compare by; a mix is a finding of its own
  if (a.types != b.types) {
    found.push_back(Difference(rules::kPlaceholders, "placeholders" + Of(id) + " differ",
                               ShowPlaceholders(mine), ShowPlaceholders(theirs), referenceName));
    return;
  }
  std::vector<Placeholder> here;
  std::vector<Placeholder> there;
  for (const auto& conversion : a.conversions) {
    auto other = b.conversions.find(conversion.first);
    if (other != b.conversions.end() && Shape(*conversion.second) != Shape(*other->second)) {
      here.push_back(*conversion.second);
      there.push_back(*other->second);
    }
  }
  if (!here.empty())
    found.push_back(Difference(rules::kPlaceholderWidth,
                               "width or precision of placeholders" + Of(id) + " differs",
                               ShowPlaceholders(here), ShowPlaceholders(there), referenceName));
}

// The findings of one value's own forms, of its percent signs `signs` and
// its conversions `placeholders`.
std::vector<ValueFinding> CheckForms(const std::vector<PercentSign>& signs,
                                     const std::vector<Placeholder>& placeholders,
                                     bool formatString, const std::string& id) {
  std::vector<ValueFinding> found;
  if (ArgumentsOf(placeholders).numbering == Numbering::kMixed)
    found.push_back({rules::kPlaceholderMix,
                     "placeholders" + Of(id) + " mix numbered and plain conversions: " +
                         ShowPlaceholders(placeholders) +
                         "; formatters refuse a string with both"});
  if (!formatString)
    return found;
  size_t bare = 0;
  std::string first;
  for (const PercentSign& sign : signs) {
    if (sign.kind != PercentKind::kText && sign.kind != PercentKind::kStray)
      continue;
    if (bare++ == 0)
      first = sign.read.text;
  }
  if (bare == 0)
    return found;
  std::string message = (bare == 1 ? "a percent sign" : std::to_string(bare) + " percent signs") +
                        (id.empty() ? "" : " in '" + id + "'") + (bare == 1 ? " is" : " are") +
                        " not written %% in a string with placeholders: formatters ";
  message += first.empty() ? "take '%' for the start of a placeholder"
                           : "read '" + first + "' as a placeholder";
  found.push_back({rules::kPercentSign, message});
  return found;
}

}  // namespace

std::vector<Placeholder> FindPlaceholders(std::u16string_view value) {
  return ConversionsOf(ReadPercentSigns(value));
}

bool SamePlaceholders(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b) {
  const Arguments mine = ArgumentsOf(a);
  const Arguments theirs = ArgumentsOf(b);
  return mine.numbering != Numbering::kMixed && theirs.numbering != Numbering::kMixed &&
         mine.types == theirs.types;
}

std::string ShowPlaceholders(const std::vector<Placeholder>& placeholders) {
  return ShowSpaced(placeholders, [](const Placeholder& placeholder) -> const std::string& {
    return placeholder.text;
  });
}

bool IsFormatString(std::u16string_view value) {
  return IsFormatString(ReadPercentSigns(value));
}

std::vector<ValueFinding> CheckPlaceholderForms(std::u16string_view value, bool formatString,
                                                const std::string& id) {
  const std::vector<PercentSign> signs = ReadPercentSigns(value);
  return CheckForms(signs, ConversionsOf(signs), formatString, id);
}

std::vector<ValueFinding> ComparePlaceholders(std::u16string_view reference,
                                              std::u16string_view translation,
                                              const std::string& referenceName,
                                              const std::string& id) {
  const std::vector<PercentSign> mine = ReadPercentSigns(translation);
  const std::vector<PercentSign> theirs = ReadPercentSigns(reference);
  const std::vector<Placeholder> myConversions = ConversionsOf(mine);
  std::vector<ValueFinding> found = CheckForms(mine, myConversions, IsFormatString(theirs), id);
  CompareArguments(myConversions, ConversionsOf(theirs), referenceName, id, found);
  CompareBraces(reference, translation, referenceName, id, found);
  return found;
}

std::string PlaceholderError(std::u16string_view reference, std::u16string_view translation,
                             const std::string& referenceName, const std::string& id) {
  for (const ValueFinding& finding :
       ComparePlaceholders(reference, translation, referenceName, id)) {
    const Rule* rule = FindRule(finding.rule);
    if (rule && rule->severity == Severity::kError)
      return finding.message;
  }
  return "";
}
