// LanguageTagOf and ExtensionOfTag: one table of the five languages.
#include "interchange/languages.h"

#include <cstring>

#include "base/key_fold.h"

namespace {

struct Language {
  const char* extension;
  const char* tag;
};

const Language kLanguages[] = {
    {"eng", "en"}, {"fre", "fr"}, {"ger", "de"}, {"ita", "it"}, {"spa", "es"},
};

}  // namespace

std::string LanguageTagOf(const std::string& extension) {
  const std::string lower = FoldKey(extension);  // A..Z only: the locale plays no part
  for (const Language& language : kLanguages)
    if (lower == language.extension)
      return language.tag;
  return "";
}

std::string ExtensionOfTag(const std::string& tag) {
  // The primary subtag: what stands before a region or script ("fr" of "fr-FR").
  const std::string primary = FoldKey(tag.substr(0, tag.find_first_of("-_@.")));
  for (const Language& language : kLanguages)
    if (primary == language.tag)
      return language.extension;
  return "";
}

bool SameLanguage(const std::string& tag, const std::string& other) {
  const std::string extension = ExtensionOfTag(tag);
  return tag == other || (!extension.empty() && extension == ExtensionOfTag(other));
}

bool UpdatedFileIsFor(const TranslationFile& file, const std::string& tag, DiagnosticList& out) {
  if (file.language.empty() || SameLanguage(file.language, tag))
    return true;
  out.push_back({file.name, file.languageLine, file.languageColumn, Severity::kError,
                 "the file is for the language '" + file.language + "', not '" + tag + "'"});
  return false;
}
