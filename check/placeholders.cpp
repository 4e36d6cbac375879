// FindPlaceholders: the printf conversion grammar, flags, width, precision,
// length modifier and conversion character.
#include "check/placeholders.h"

#include <algorithm>
#include <cstring>

#include "base/diagnostic.h"

namespace {

bool IsOneOf(char16_t unit, const char* set) {
  return unit != 0 && unit < 0x80 && std::strchr(set, static_cast<char>(unit)) != nullptr;
}

bool IsDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

// Reads digits or one star at `at`; a star takes an argument of its own.
void ReadCount(std::u16string_view value, size_t& at, std::string& kind) {
  if (at < value.size() && value[at] == u'*') {
    kind += '*';
    ++at;
    return;
  }
  while (at < value.size() && IsDigit(value[at]))
    ++at;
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

// The placeholder that starts with the percent sign at `start`, if one does;
// `next` is then just after it.
bool ReadPlaceholder(std::u16string_view value, size_t start, size_t& next, Placeholder& found) {
  size_t at = start + 1;
  std::string kind;
  if (at < value.size() && value[at] == u'%') {
    kind = "%";
  } else {
    while (at < value.size() && IsOneOf(value[at], "-+ #0"))
      ++at;
    ReadCount(value, at, kind);
    if (at < value.size() && value[at] == u'.') {
      ++at;
      ReadCount(value, at, kind);
    }
    size_t length = MatchLength(value, at);
    for (size_t i = 0; i < length; ++i)
      kind += static_cast<char>(value[at + i]);
    at += length;
    if (at >= value.size() || !IsOneOf(value[at], "diouxXeEfFgGaAcCsSpn"))
      return false;
    kind += value[at] == u'i' ? 'd' : static_cast<char>(value[at]);
  }
  next = at + 1;
  found.kind = kind;
  found.at = start;
  found.text.clear();
  for (size_t i = start; i < next; ++i)
    found.text += static_cast<char>(value[i]);
  return true;
}

}  // namespace

std::vector<Placeholder> FindPlaceholders(std::u16string_view value) {
  std::vector<Placeholder> placeholders;
  size_t at = 0;
  while ((at = value.find(u'%', at)) != std::u16string_view::npos) {
    Placeholder found;
    size_t next = at + 1;
    if (ReadPlaceholder(value, at, next, found) && found.kind != "%")
      placeholders.push_back(found);
    at = next;
  }
  return placeholders;
}

bool SamePlaceholders(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Placeholder& x, const Placeholder& y) { return x.kind == y.kind; });
}

std::string ShowPlaceholders(const std::vector<Placeholder>& placeholders) {
  return ShowSpaced(placeholders,
                    [](const Placeholder& placeholder) -> const std::string& { return placeholder.text; });
}
