// Brace forms in a value: placeholders such as {0}, {1:N0} and {name}, and
// style braces such as {color:red} ... {/color}; one rule tells them apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct BraceForm {
  size_t at = 0;              // the '{' in the value
  size_t length = 0;          // units up to and with the '}'
  std::u16string_view name;   // "0", "name", "color": what stands before any ',' ':' or '='
  bool closing = false;       // {/color}
};

// The brace forms of `value` in order: '{', an optional '/', a number or a
// name (a letter or '_', then letters, digits, '_' and '.'), then '}' or a
// ',' ':' or '=' with anything up to the '}' on the same line. {{ and }} are
// literal braces; any other brace is text.
std::vector<BraceForm> FindBraceForms(std::u16string_view value);

// How the brace forms of a translation and its reference count. Where the
// reference has none, braces are prose in both. Otherwise a closing brace
// ({/color}) is markup, and so is every brace that opens a name which a
// closing brace of either value closes ({color:red}); every other brace form
// is a placeholder. So each form is one or the other, never both.
struct BraceRule {
  bool active = false;
  std::vector<std::u16string> styleNames;
};

BraceRule BraceRuleOf(std::u16string_view reference, std::u16string_view translation);

// True when `form` is markup under `rule`; only meaningful for an active rule.
bool IsStyleBrace(const BraceForm& form, const BraceRule& rule);
