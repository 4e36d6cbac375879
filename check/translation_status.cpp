// StatusOfUnits and CheckTranslationStatus: each reference identifier's
// translation matched with its record.
#include "check/translation_status.h"

#include "check/languages.h"
#include "check/rules.h"
#include "check/text_units.h"
#include "source/utf8.h"
#include "table/entry.h"

// Decides how each translation stands against the reference text it was made for, and reports the
// stale and unrecorded ones. StatusOfUnits matches the first definition of each reference
// identifier with the language's entry and with the state's record, both texts brought to the same
// recorded form so that they compare exactly. CheckTranslationStatus then turns the resulting
// units into diagnostics, and must get the same reference and language, because the units hold
// indexes into their entries.
std::string RecordedFormOfValue(std::u16string_view value) {
  return Utf8OfUnits(WithoutLineEnd(value));
}

std::string RecordedFormOfKey(std::string_view key) {
  return Utf8OfBytes(WithoutLineEnd(key));
}

std::vector<UnitStatus> StatusOfUnits(const CheckedSource& reference,
                                      const CheckedSource& language,
                                      const std::string& stateLanguage,
                                      const TranslationState& state) {
  const auto inReference = FirstDefinitions(reference);
  const auto inLanguage = FirstDefinitions(language);
  std::vector<UnitStatus> units;
  for (size_t i = 0; i < reference.entries.size(); ++i) {
    // A repeated identifier yields one unit, that of its first definition; later ones are passed
    // over.
    const std::string_view key = reference.entries.Key(i);
    if (!IsFirst(inReference, key, i))
      continue;
    UnitStatus unit;
    unit.reference = i;
    unit.referenceText = RecordedFormOfValue(reference.entries.Value(i));
    auto found = inLanguage.find(IdentifierOf(key));
    if (found != inLanguage.end())
      unit.translation = found->second;
    // This is a pointer and not a copy, so the text it points to must outlive the units.
    unit.recorded = RecordedText(state, stateLanguage, RecordedFormOfKey(key));
    // Tested first, so a missing or empty translation is untranslated even if a record exists. The
    // tests after it may then rely on an entry, and the comparison on a record. A record of "Open"
    // against a reference of "Open file" gives stale, and so does a change of one space.
    if (found == inLanguage.end() ||
        WithoutLineEnd(language.entries.Value(found->second)).empty())
      unit.status = TranslationStatus::kUntranslated;
    else if (!unit.recorded)
      unit.status = TranslationStatus::kUnrecorded;
    else if (*unit.recorded == unit.referenceText)
      unit.status = TranslationStatus::kCurrent;
    else
      unit.status = TranslationStatus::kStale;
    units.push_back(std::move(unit));
  }
  return units;
}

void CheckTranslationStatus(const CheckedSource& reference, const CheckedSource& language,
                            const std::vector<UnitStatus>& units, DiagnosticList& out) {
  for (const UnitStatus& unit : units) {
    // A stale unit has both an entry and a record, which makes the index and the dereference below
    // valid.
    if (unit.status == TranslationStatus::kStale) {
      out.push_back(MakeFinding(rules::kStaleTranslation, language.name,
                                ValueLine(language, unit.translation), 1,
                                "translation was made for '" + EscapedText(*unit.recorded) +
                                    "'; the reference is now '" + EscapedText(unit.referenceText) +
                                    "'"));
      // Pushed right after its warning, so that the note stays beside the finding it explains.
      out.push_back(RelatedNote(reference.name, ValueLine(reference, unit.reference), 1,
                                "reference value here"));
    } else if (unit.status == TranslationStatus::kUnrecorded) {
      const std::string key = ShowKey(reference.entries.Key(unit.reference));
      out.push_back(MakeFinding(rules::kUnrecordedTranslation, language.name,
                                ValueLine(language, unit.translation), 1,
                                "no record of the reference text that the translation of '" +
                                    key + "' was made for (see importstrings --mark-current)"));
    }
  }
}
