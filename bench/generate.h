// Seeded, repeatable benchmark data: N string definitions with game-like
// identifiers and accented values, as a source string file and as a .po file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchString {
  std::string identifier;  // STR_MENU_ITEM_000123 and the like, ASCII
  std::u16string line;     // the value line as a localiser types it, escapes unresolved
};

// `count` strings with distinct identifiers, in a shuffled (not key) order.
// The same count and seed give the same strings on every machine.
std::vector<BenchString> MakeBenchStrings(size_t count, uint64_t seed);

// The source string file's bytes: FF FE, a heading comment, the strings in
// sections with CR LF line ends, and the end line "$".
std::string BenchSourceBytes(const std::vector<BenchString>& strings);

// The same strings as a UTF-8 gettext catalogue: msgid the identifier,
// msgstr the value with the same escapes.
std::string BenchPoText(const std::vector<BenchString>& strings);
