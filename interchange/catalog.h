// The translation units that pass between the source string files and the
// translation files, in the formats' own terms (UTF-8 texts).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One unit of an exported file.
struct CatalogUnit {
  std::string id;                  // the identifier, its bytes as U+0000..U+00FF
  std::string source;              // the reference's text
  std::string target;              // the translation; empty when there is none
  bool translated = false;         // the language has the identifier
  std::vector<std::string> notes;  // the comment lines above the reference's identifier line
  size_t line = 0;                 // the reference's identifier line, from 1
  bool obsolete = false;           // the language has it and the reference does not
};

// What an exported file holds.
struct Catalog {
  std::string referenceName;  // "strings.eng"
  std::string sourceTag;      // "en"
  std::string targetTag;      // "fr"; empty in a template without a language
  bool isTemplate = false;    // no translations
  std::vector<CatalogUnit> units;
};

// One unit as read back from a translation file.
struct ReadUnit {
  std::string id;                // the identifier, or empty
  std::string source;            // msgid or <source>
  std::string target;            // msgstr or <target>; empty when untranslated
  bool fuzzy = false;            // marked as needing work
  bool obsolete = false;         // kept only so that nothing is dropped
  size_t line = 0, column = 0;   // where the unit starts in its file, from 1
  // Where the unit says it comes from (a PO "#:" reference as carried into
  // XLIFF by converters): used when its id is no identifier.
  std::string locationFile;
  size_t locationLine = 0;
};

struct TranslationFile {
  std::string name;
  std::string language;   // the header's Language or the target-language, as written
  size_t languageLine = 1, languageColumn = 1;  // where the language is given
  std::vector<ReadUnit> units;
};
