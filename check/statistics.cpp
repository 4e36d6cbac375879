// CountLanguage and its two forms of output.
#include "check/statistics.h"

#include <unordered_set>

#include "base/diagnostic.h"
#include "check/quality.h"
#include "check/report.h"

namespace {

// Counts one language's translations by status and renders the counts as text lines or JSON.
// CountLanguage takes the statuses already worked out for the reference's identifiers and adds
// each one to the bucket of its status and to the reference total. It then walks the state's
// records of that language to find those whose identifier is no longer among them. StatisticsText
// and StatisticsJson only format the finished numbers, in the order of the vector they are given.
std::string Counted(const StringCount& count) {
  return "{\"strings\": " + std::to_string(count.strings) +
         ", \"words\": " + std::to_string(count.words) + "}";
}

}  // namespace

LanguageStatistics CountLanguage(const CheckedSource& reference, const CheckedSource& language,
                                 const std::string& stateLanguage,
                                 const std::vector<UnitStatus>& units,
                                 const TranslationState& state) {
  LanguageStatistics counted;
  counted.language = stateLanguage;
  counted.file = language.name;
  counted.referenceFile = reference.name;
  std::unordered_set<std::string> identifiers;
  for (const UnitStatus& unit : units) {
    // Put in the form the state uses for its keys, because the set is compared with the
    // identifiers of the records below.
    identifiers.insert(RecordedFormOfKey(reference.entries.Key(unit.reference)));
    // Words come from the reference text, even for a translated unit, so the word counts of all
    // four buckets measure the same thing and add up to the total.
    const size_t words = CountTextWords(reference.entries.Value(unit.reference));
    StringCount* bucket = unit.status == TranslationStatus::kCurrent ? &counted.current
                          : unit.status == TranslationStatus::kStale ? &counted.stale
                          : unit.status == TranslationStatus::kUnrecorded ? &counted.unrecorded
                                                                          : &counted.untranslated;
    for (StringCount* count : {bucket, &counted.reference}) {
      ++count->strings;
      count->words += words;
    }
  }
  // Relies on the records being ordered by language first: lower_bound finds where the language
  // begins and the loop stops at the first record of another one. With records for A, B and C and
  // units for A and C, one record is obsolete.
  for (auto record = state.records.lower_bound(StateKey(stateLanguage, ""));
       record != state.records.end() && record->first.first == stateLanguage; ++record)
    if (!identifiers.count(record->first.second))
      ++counted.obsoleteRecords;
  return counted;
}

std::string StatisticsText(const std::vector<LanguageStatistics>& languages) {
  std::string out;
  for (const LanguageStatistics& counted : languages)
    out += counted.file + ": " + CountOf(counted.reference.strings, "string", "strings") + ", " +
           CountOf(counted.reference.words, "reference word", "reference words") + ": " +
           std::to_string(counted.current.strings) + " current, " +
           std::to_string(counted.stale.strings) + " stale, " +
           std::to_string(counted.untranslated.strings) + " untranslated, " +
           std::to_string(counted.unrecorded.strings) + " unrecorded; " +
           CountOf(counted.obsoleteRecords, "obsolete record", "obsolete records") + "\n";
  return out;
}

std::string StatisticsJson(const std::vector<LanguageStatistics>& languages) {
  std::string out = "{\"languages\": [";
  for (size_t i = 0; i < languages.size(); ++i) {
    const LanguageStatistics& counted = languages[i];
    // The comma goes before every object except the first, so none trails the last one.
    out += i > 0 ? ",\n  {" : "\n  {";
    out += "\"language\": " + JsonString(counted.language) +
           ", \"file\": " + JsonString(counted.file) +
           ", \"reference\": " + JsonString(counted.referenceFile) +
           ", \"strings\": " + std::to_string(counted.reference.strings) +
           ", \"words\": " + std::to_string(counted.reference.words) +
           ",\n   \"current\": " + Counted(counted.current) +
           ", \"stale\": " + Counted(counted.stale) +
           ", \"untranslated\": " + Counted(counted.untranslated) +
           ", \"unrecorded\": " + Counted(counted.unrecorded) +
           ", \"obsoleteRecords\": " + std::to_string(counted.obsoleteRecords) + "}";
  }
  // Without languages the brackets close on the same line, giving {"languages": []}.
  return out + (languages.empty() ? "]}\n" : "\n]}\n");
}
