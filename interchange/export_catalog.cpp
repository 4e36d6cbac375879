// BuildCatalog: the reference's definitions matched with the language's by identifier.
#include "interchange/export_catalog.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "interchange/text_convert.h"

namespace {

// Builds the units of an export and sorts them by state. BuildCatalog pairs each reference
// definition with the language's first one of the same key, then appends the language's leftovers
// as obsolete units; what the format cannot hold becomes a diagnostic instead. MarkStaleUnits
// compares the translated units with their recorded texts. SelectUnits reads the flags that these
// two set, so it has to run after them. BuildCatalog replaces only the units: the catalog's
// `referenceName` and `isTemplate` must be set before it is called.
void Report(DiagnosticList& out, const std::string& file, size_t line, size_t column,
            Severity severity, const std::string& message) {
  Diagnostic diagnostic;
  diagnostic.file = file;
  diagnostic.line = line;
  diagnostic.column = column;
  diagnostic.severity = severity;
  diagnostic.message = message;
  out.push_back(diagnostic);
}

const char* FormatName(Format format) {
  return format == Format::kPo ? "PO" : "XLIFF";
}

// PO holds every character but U+0004, which ends a message's context in
// the compiled catalogs: gettext's programs refuse a file that holds it.
const char16_t kContextEnd = u'\x04';

// Where a text stops being one that the format can hold, or npos.
size_t FindUnholdable(std::u16string_view text, Format format) {
  if (format == Format::kXliff)
    return FindNonXmlUnit(text);
  // npos is the largest size_t, so the minimum is the earlier of the two hits, and npos only when
  // both searches find nothing.
  return std::min(FindUnpairedSurrogate(text), text.find(kContextEnd));
}

// The same for an identifier's bytes.
size_t FindUnholdableByte(std::string_view key, Format format) {
  return format == Format::kXliff ? FindNonXmlByte(key) : key.find(static_cast<char>(kContextEnd));
}

// Whether a definition's identifier and value can go into the format; when
// not, the reason is reported at its line.
bool Holdable(const Definition& definition, const std::string& fileName, Format format,
              bool checkKey, DiagnosticList& out) {
  const std::string id = Utf8OfBytes(definition.key);
  // False for a translation whose key equals that of a reference definition already checked; a
  // second check would repeat the work.
  if (checkKey) {
    size_t at = FindUnholdableByte(definition.key, format);
    if (at != std::string::npos) {
      // Lines and columns are kept from 0 and shown from 1: a bad byte at offset 2 of a key that
      // starts at 4 is reported in column 7.
      Report(out, fileName, definition.identifierLine + 1, definition.keyStart + at + 1,
             Severity::kError,
             "identifier '" + id + "' holds " +
                 ShowUnit(static_cast<unsigned char>(definition.key[at])) + ", which " +
                 FormatName(format) + " cannot hold; left out");
      return false;
    }
  }
  size_t at = FindUnholdable(definition.value, format);
  if (at != std::u16string::npos) {
    Report(out, fileName, definition.valueLine + 1, 1, Severity::kError,
           "the value of '" + id + "' holds " + ShowUnit(definition.value[at]) + ", which " +
               FormatName(format) + " cannot hold; left out");
    return false;
  }
  return true;
}

std::vector<std::string> Notes(const SourceView& view, const Definition& definition,
                               Format format) {
  std::vector<std::string> notes;
  for (std::u16string_view comment : CommentsAbove(view, definition))
    notes.push_back(format == Format::kXliff ? XmlSafeUtf8OfUnits(comment) : Utf8OfUnits(comment));
  return notes;
}

}  // namespace

void BuildCatalog(const SourceView& reference, const SourceView* language,
                  const std::string& languageName, Format format, Catalog& catalog,
                  DiagnosticList& out) {
  catalog.units.clear();
  // Without a language the index is empty, so no lookup below succeeds and `language` is not
  // dereferenced.
  const DefinitionIndex translations = language ? IndexDefinitions(*language) : DefinitionIndex();
  DefinitionIndex first;
  first.reserve(reference.definitions.size());
  for (size_t i = 0; i < reference.definitions.size(); ++i) {
    const Definition& definition = reference.definitions[i];
    // The key is entered before the check of what the format can hold. A first definition that is
    // left out therefore still makes later ones repeats, and still keeps the language's definition
    // of that key from going out as obsolete.
    auto placed = first.emplace(definition.key, i);
    if (!placed.second) {
      const Definition& earlier = reference.definitions[placed.first->second];
      Report(out, catalog.referenceName, definition.identifierLine + 1, definition.keyStart + 1,
             Severity::kError,
             "identifier '" + Utf8OfBytes(definition.key) +
                 "' is defined again; only its first definition, on line " +
                 std::to_string(earlier.identifierLine + 1) + ", is exported");
      continue;
    }
    if (!Holdable(definition, catalog.referenceName, format, true, out))
      continue;
    CatalogUnit unit;
    unit.id = Utf8OfBytes(definition.key);
    unit.source = Utf8OfUnits(definition.value);
    unit.notes = Notes(reference, definition, format);
    unit.line = definition.identifierLine + 1;
    auto found = translations.find(definition.key);
    if (!catalog.isTemplate && found != translations.end()) {
      const Definition& translation = language->definitions[found->second];
      // A translation that the format cannot hold costs only itself: the unit still goes out, as
      // untranslated, with the reason reported.
      if (Holdable(translation, languageName, format, false, out)) {
        unit.translated = true;
        unit.target = Utf8OfUnits(translation.value);
      }
    }
    catalog.units.push_back(std::move(unit));
  }
  if (!language || catalog.isTemplate)
    return;
  // What the language has and the reference lacks goes along as obsolete
  // units. A unit goes out for an identifier's first definition in the
  // language, and an import changes that one alone: a later one stays as it is.
  for (size_t i = 0; i < language->definitions.size(); ++i) {
    const Definition& definition = language->definitions[i];
    const size_t firstIndex = translations.at(definition.key);
    if (firstIndex != i) {
      Report(out, languageName, definition.identifierLine + 1, definition.keyStart + 1,
             Severity::kWarning,
             "identifier '" + Utf8OfBytes(definition.key) +
                 "' is defined again; its first definition, on line " +
                 std::to_string(language->definitions[firstIndex].identifierLine + 1) +
                 ", is exported, and this one is left as it is");
      continue;
    }
    // Keys that the reference has were dealt with in the first loop, whether they were exported or
    // left out.
    if (first.count(definition.key))
      continue;
    if (!Holdable(definition, languageName, format, true, out))
      continue;
    CatalogUnit unit;
    unit.id = Utf8OfBytes(definition.key);
    // The reference has no text for this key, so the language's own text stands as both source and
    // target.
    unit.source = Utf8OfUnits(definition.value);
    unit.target = unit.source;
    unit.translated = true;
    unit.obsolete = true;
    // For an obsolete unit the line counts in the language's file, not in the reference.
    unit.line = definition.identifierLine + 1;
    unit.notes.push_back("not in " + catalog.referenceName + " (kept so that nothing is lost)");
    catalog.units.push_back(std::move(unit));
  }
}

void MarkStaleUnits(const TranslationState& state, const std::string& stateLanguage,
                    Catalog& catalog) {
  for (CatalogUnit& unit : catalog.units) {
    // Obsolete units are marked translated too, so they need their own test; their source is the
    // language's text, which no record of a reference text should be compared with.
    if (!unit.translated || unit.obsolete)
      continue;
    const std::string* recorded = RecordedText(state, stateLanguage, unit.id);
    // A unit without a record stays as it is, since nothing shows that its reference changed. With
    // "Save" recorded and "Save all" in the reference, the unit turns stale and keeps "Save" as
    // its previous source.
    if (recorded && *recorded != unit.source) {
      unit.stale = true;
      unit.previousSource = *recorded;
    }
  }
}

bool ParseUnitStates(const std::string& names, unsigned& states, std::string& problem) {
  static const std::pair<const char*, unsigned> kNames[] = {{"untranslated", kUntranslatedUnits},
                                                            {"stale", kStaleUnits},
                                                            {"fuzzy", kFuzzyUnits},
                                                            {"translated", kTranslatedUnits}};
  states = 0;
  // The bound includes the size itself so that an empty last name is looked at and refused: in
  // "stale," the second name starts at 6, the length. After the last name `start` is one past the
  // size, which ends the loop.
  for (size_t start = 0; start <= names.size();) {
    size_t end = names.find(',', start);
    if (end == std::string::npos)
      end = names.size();
    const std::string name = names.substr(start, end - start);
    unsigned state = 0;
    for (const auto& known : kNames)
      if (name == known.first)
        state = known.second;
    if (state == 0) {
      problem = "--only takes states from untranslated, stale, fuzzy and translated, not '" +
                name + "'";
      return false;
    }
    // The states are separate bits, so repeats do no harm: "untranslated,stale" gives 1 | 2 = 3.
    // On a refusal `states` holds the names read so far.
    states |= state;
    start = end + 1;
  }
  return true;
}

void SelectUnits(unsigned states, Catalog& catalog) {
  for (CatalogUnit& unit : catalog.units) {
    // A stale unit carries two bits, 2 | 4 = 6, so either "stale" or "fuzzy" picks it.
    // "translated" alone, 8, does not, because 8 & 6 is 0.
    unsigned state = !unit.translated ? kUntranslatedUnits
                     : unit.stale     ? kStaleUnits | kFuzzyUnits
                                      : kTranslatedUnits;
    unit.selected = !unit.obsolete && (state & states) != 0;
  }
}
