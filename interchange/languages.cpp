// LanguageTagOf and ExtensionOfTag: one table of the five languages.
#include "interchange/languages.h"

#include <cstring>

namespace {

struct Language {
  const char* extension;
  const char* tag;
};

const Language kLanguages[] = {
    {"eng", "en"}, {"fre", "fr"}, {"ger", "de"}, {"ita", "it"}, {"spa", "es"},
};

// ASCII letters only: tags and extensions are ASCII, and the locale plays no part.
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

std::string LanguageTagOf(const std::string& extension) {
  const std::string lower = Lower(extension);
  for (const Language& language : kLanguages)
    if (lower == language.extension)
      return language.tag;
  return "";
}

std::string ExtensionOfTag(const std::string& tag) {
  // The primary subtag: what stands before a region or script ("fr" of "fr-FR").
  const std::string primary = Lower(tag.substr(0, tag.find_first_of("-_@.")));
  for (const Language& language : kLanguages)
    if (primary == language.tag)
      return language.extension;
  return "";
}
