// The game's language extensions and the language tags that translation
// files carry in their headers.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"

// "fr" for "fre" (also "FRE"), and likewise eng/en, ger/de, ita/it, spa/es;
// "" for any other extension.
std::string LanguageTagOf(const std::string& extension);

// The extension of a file's language tag: "fre" for "fr", "fr-FR", "fr_CA"
// or "FR"; "" for a language the game does not have.
std::string ExtensionOfTag(const std::string& tag);

// Whether two language tags name one language: the same tag, or two that
// name the same language of the game ("fr" and "fr-FR").
bool SameLanguage(const std::string& tag, const std::string& other);

// Whether the translation file `file` that an export updates is for the
// language `tag` (or names none); when not, an error at its language in `out`.
bool UpdatedFileIsFor(const TranslationFile& file, const std::string& tag, DiagnosticList& out);
