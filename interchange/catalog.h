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
  // A translation made for another reference text than today's (the
  // translation state's record) goes out as needing work, beside that text.
  bool stale = false;
  std::string previousSource;  // the recorded text of a stale unit
  // Left out of a new file when false (exportstrings --only); a file that
  // is updated keeps the unit when it holds it.
  bool selected = true;
};

// What an exported file holds.
struct Catalog {
  std::string referenceName;  // "strings.eng"
  std::string sourceTag;      // "en"
  std::string targetTag;      // "fr"; empty in a template without a language
  bool isTemplate = false;    // no translations
  std::vector<CatalogUnit> units;
};

// An inline code of an XLIFF text that stands for markup whose own text is
// kept elsewhere (<g>, <x/>, <bx/>, <ex/>): the reference's text tells it.
struct InlineCode {
  enum Kind { kOpen, kClose, kStandalone };
  Kind kind = kStandalone;
  std::string id;   // its id attribute: the same code in <source> and <target>
  size_t at = 0;    // the byte offset in the text where it stands
};

// One unit as read back from a translation file.
struct ReadUnit {
  // How the unit names the identifier it stands for, tried in this order
  // (see FindDefinition in import_merge.cpp).
  std::string name;          // PO msgctxt, XLIFF resname or unit name
  bool named = false;        // a name is given (an empty msgctxt is one too)
  std::string locationFile;  // a PO "#:" reference, or an XLIFF location context
  size_t locationLine = 0;   //   and its line; 0 when it gives none
  std::string id;            // XLIFF's id attribute, tried last

  std::string source;                     // msgid or <source>, without its inline codes
  std::string target;                     // msgstr or <target>; empty when untranslated
  std::vector<InlineCode> sourceCodes;    // the inline codes of <source>
  std::vector<InlineCode> targetCodes;    // and of <target>
  std::string unreadable;                 // why the target cannot be taken, when it cannot
  bool fuzzy = false;                     // marked as needing work
  // The reference text that a unit needing work was translated from, as a
  // tool shows it beside the new one (PO "#| msgid", an XLIFF <alt-trans>).
  std::string previousSource;
  bool hasPrevious = false;
  bool obsolete = false;                  // kept only so that nothing is dropped
  size_t line = 0, column = 0;            // where the unit starts in its file, from 1
};

struct TranslationFile {
  std::string name;
  std::string language;  // the header's Language or the target-language, as written
  // Where the language is given; where it would be (the header, the <file>)
  // when it is not; 0 for the whole file.
  size_t languageLine = 0, languageColumn = 0;
  std::vector<ReadUnit> units;
};
