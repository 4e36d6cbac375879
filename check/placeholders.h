// The placeholders of a value as formatters read them (printf conversions
// such as %s, %5.2f and %2$s; brace placeholders such as {0} and {name}), and
// the rules a translation's placeholders follow against the reference's. The
// checker and the import's guard both apply these rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules.h"

struct Placeholder {
  std::string text;       // as it stands in the value, "%2$-5.2f"
  size_t at = 0;          // its first unit in the value
  size_t position = 0;    // n of a numbered conversion %n$...; 0 for a plain one
  std::string type;       // the argument it takes, size and class: "d", "ld", "u", "f", "s"
  std::string width;      // "", digits, "*" or "*m$" (a star takes an argument of its own)
  std::string precision;  // "", ".", "." and digits, ".*" or ".*m$"
};

// The printf conversions of `value` in order, as a formatter reads them:
// flags, width, precision, length modifier and conversion, with an optional
// argument number (%2$s). Not conversions: %% (a literal percent sign), a
// percent sign right after a digit or right before a space (50%, 50 %,
// 100 % fertig), and a percent sign that starts no valid conversion.
std::vector<Placeholder> FindPlaceholders(std::u16string_view value);

// True when both lists take the same arguments: the same argument numbers
// (plain conversions count 1, 2, 3 ..., each star before its conversion),
// each of the same type and size. False where either list mixes numbered and
// plain conversions.
bool SamePlaceholders(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b);

// "%s %d", or "none".
std::string ShowPlaceholders(const std::vector<Placeholder>& placeholders);

// True when `value` is a format string: it has a conversion or a %%.
bool IsFormatString(std::u16string_view value);

// The findings of one value on its own: numbered and plain conversions
// mixed (placeholder-mix), and, when `formatString`, percent signs not
// written %% (percent-sign). `id`, when not empty, names the identifier in
// the messages.
std::vector<ValueFinding> CheckPlaceholderForms(std::u16string_view value, bool formatString,
                                                const std::string& id = "");

// Every placeholder finding of `translation` against `reference` (values
// with their escapes resolved): the translation's own forms (against the
// reference's being a format string), its printf arguments (placeholders)
// and their width and precision (placeholder-width), and its brace
// placeholders (brace-placeholders). `referenceName` names the reference in
// the messages, `id` as for CheckPlaceholderForms.
std::vector<ValueFinding> ComparePlaceholders(std::u16string_view reference,
                                              std::u16string_view translation,
                                              const std::string& referenceName,
                                              const std::string& id = "");

// The message of the first finding of ComparePlaceholders that is an error,
// or "" when the translation's placeholders are right.
std::string PlaceholderError(std::u16string_view reference, std::u16string_view translation,
                             const std::string& referenceName, const std::string& id = "");
