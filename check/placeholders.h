// The printf-style placeholders of a value: %s, %d, %5.2f and the like.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Placeholder {
  std::string text;  // as it stands in the value, "%-5.2f"
  std::string kind;  // what it takes: its conversion, length modifier and stars, "f"
  size_t at = 0;     // its first unit in the value
};

// The placeholders of `value` in order. A percent sign that starts no valid
// conversion is plain text, and so is %%, which takes no argument.
std::vector<Placeholder> FindPlaceholders(std::u16string_view value);

// True when both lists take the same kinds in the same order.
bool SamePlaceholders(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b);

// "%s %d", or "none".
std::string ShowPlaceholders(const std::vector<Placeholder>& placeholders);
