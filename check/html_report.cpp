// HtmlReport: the header with the totals, a row with a stacked bar for each
// language, the matrix of findings by rule and language, and the table of
// every finding with the texts it is about.
#include "check/html_report.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "check/content_hash.h"
#include "check/html_report_page.h"
#include "check/languages.h"
#include "check/rules.h"
#include "source/listing.h"
#include "source/utf8.h"
#include "state/translation_state.h"
#include "table/entry.h"

namespace {

// `part` of `whole` in tenths of a percent, rounded.
size_t Tenths(size_t part, size_t whole) {
  // Adding half of `whole` before the integer division rounds to the nearest tenth: 2 of 3 is
  // (2000 + 1) / 3 = 667, shown as 66.7%. An empty whole gives 0 rather than a division by zero.
  return whole == 0 ? 0 : (part * 1000 + whole / 2) / whole;
}

// "75.0%".
std::string ShowTenths(size_t tenths) {
  // The bars use this text for the x and width of their SVG rectangles too, so it has to stay a
  // valid SVG percentage: 5 gives "0.5%".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string Percent(size_t part, size_t whole) { return ShowTenths(Tenths(part, whole)); }

// Nothing is escaped here. `attributes` follows the tag name directly, so it is empty or starts
// with a space, and plain text has to go through HtmlText before it is passed as `content`.
std::string Element(const char* name, const std::string& attributes, const std::string& content) {
  return std::string("<") + name + attributes + ">" + content + "</" + name + ">";
}

// One attribute, its value escaped: ` name="value"`.
std::string Attribute(const char* name, std::string_view value) {
  // HtmlText turns the double quote into an entity, so a value cannot end its attribute early.
  return std::string(" ") + name + "=\"" + HtmlText(value) + "\"";
}

// ---- The texts beside a finding ----

// A kept source with the entries at each line and the first definition of
// each identifier.
struct IndexedSource {
  // Points into the vector given to IndexSources, which must stay unchanged while the index is in
  // use.
  const KeptSource* kept = nullptr;
  std::unordered_map<size_t, size_t> entryAt;  // identifier and value lines to the entry
  // From an identifier, in the raw form IdentifierOf gives, to the index of its first entry.
  std::unordered_map<std::string, size_t> first;
};

using SourceIndex = std::map<std::string, IndexedSource>;

SourceIndex IndexSources(const std::vector<KeptSource>& sources) {
  SourceIndex index;
  for (const KeptSource& kept : sources) {
    IndexedSource& indexed = index[kept.source.name];
    indexed.kept = &kept;
    for (size_t i = 0; i < kept.source.entries.size(); ++i) {
      // emplace keeps what is already there, so if two entries claim the same line, the earlier
      // one holds it.
      indexed.entryAt.emplace(kept.source.positions[i].line, i);
      indexed.entryAt.emplace(ValueLine(kept.source, i), i);
    }
    indexed.first = FirstDefinitions(kept.source);
  }
  return index;
}

// nullptr when no source of that name was kept, which TextsOf treats as a place without texts.
const IndexedSource* Indexed(const SourceIndex& index, const std::string& name) {
  auto found = index.find(name);
  return found == index.end() ? nullptr : &found->second;
}

// A value as its source file writes it, escapes and all, without the CR of
// a CR LF line end; nullptr for none.
struct ShownText {
  // Tells a missing value from an empty one: TextCell leaves the cell blank for the first and
  // writes "(empty)" for the second.
  bool present = false;
  std::string text;
};

ShownText ValueText(const CheckedSource& source, size_t entry) {
  return ShownText{true, Utf8OfUnits(WithoutLineEnd(source.entries.Value(entry)))};
}

// The value of `identifier` in `source` (its first definition), or none.
ShownText ValueOf(const IndexedSource* source, const std::string& identifier) {
  // An absent source counts as one without the identifier, so both end as a blank cell.
  if (!source) return {};
  auto found = source->first.find(identifier);
  return found == source->first.end() ? ShownText()
                                      : ValueText(source->kept->source, found->second);
}

// What the last three cells of a finding's row show. A default one leaves all three blank.
struct FindingTexts {
  std::string identifier;  // as the state records it; empty when the finding concerns no entry
  ShownText reference;
  ShownText translation;
};

// The entry a finding is about: that of its own place, or else of the
// first of its notes that stands on an entry. A place on a file's end line
// (where a missing identifier is reported) concerns no entry.
FindingTexts TextsOf(const FindingGroup& group, const SourceIndex& index,
                     const std::string& referenceLanguage) {
  // The finding's own place goes first, so a note decides only when that place leads to no entry.
  std::vector<const Diagnostic*> places{group.finding};
  places.insert(places.end(), group.notes.begin(), group.notes.end());
  for (const Diagnostic* place : places) {
    const IndexedSource* at = Indexed(index, place->file);
    if (!at || place->line == 0 || place->line == at->kept->source.end.line) continue;
    auto entry = at->entryAt.find(place->line);
    if (entry == at->entryAt.end()) continue;
    FindingTexts texts;
    // The raw identifier is kept for the lookups in `first`. Its UTF-8 form is for display and
    // need not match a key there.
    const std::string identifier = IdentifierOf(at->kept->source.entries.Key(entry->second));
    texts.identifier = Utf8OfBytes(identifier);
    // When a note supplied the entry, `at` is the note's file, while the columns are filled from
    // the finding's file. If that one was not kept, the row shows the identifier alone.
    const IndexedSource* own = Indexed(index, group.finding->file);
    if (!own) return texts;
    // A kept source with an empty reference name was compared with none, or was itself read only
    // as a reference.
    const IndexedSource* reference =
        own->kept->reference.empty() ? nullptr : Indexed(index, own->kept->reference);
    auto valueIn = [&](const IndexedSource* source) {
      return source == at ? ValueText(at->kept->source, entry->second)
                          : ValueOf(source, identifier);
    };
    if (reference) {
      texts.reference = valueIn(reference);
      texts.translation = valueIn(own);
    } else if (LanguageOfFile(own->kept->source.name) == StateLanguage(referenceLanguage)) {
      // A file of the reference language has no reference of its own, so its text belongs in the
      // reference column and the translation stays blank. Both names pass through StateLanguage,
      // so they are compared in the same form.
      texts.reference = valueIn(own);
    } else {
      // A translation that was compared with nothing still shows its own text, beside a blank
      // reference.
      texts.translation = valueIn(own);
    }
    // The first place that stands on an entry settles the row; later notes are not looked at.
    return texts;
  }
  return {};
}

// ---- The sections ----

std::string Place(const Diagnostic& diagnostic) {
  // Gives "dir/strings.fre:12:3", or the file name alone when the line is 0.
  std::string place = diagnostic.file;
  if (diagnostic.line > 0)
    place += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
  return place;
}

// A cell of the findings table. The rows are laid out as grids, not as a
// table's rows, so each part says its role.
std::string Cell(const std::string& attributes, const std::string& content) {
  return Element("td", " role=\"cell\"" + attributes, content);
}

// A value that would look blank on the page is described instead: three spaces give "(3 spaces
// only)". A space and a tab are one byte each, so the byte length is also the number of
// characters. The data-text attribute is set only when there is a value, even an empty one.
std::string TextCell(const char* type, const ShownText& shown) {
  if (!shown.present) return Cell(" class=\"text\"", "");
  return Cell(std::string(" class=\"text\" data-text=\"") + type + "\"",
              shown.text.empty() ? "<span class=\"none\">(empty)</span>"
              : shown.text.find_first_not_of(" \t") == std::string::npos
                  ? "<span class=\"none\">(" + CountOf(shown.text.size(), "space", "spaces") +
                        " only)</span>"
                  : HtmlText(shown.text));
}

// The severity's word after a mark of its own shape, so that colour is not
// its only sign.
std::string SeverityMark(Severity severity) {
  const char* mark = severity == Severity::kError     ? "\u2716 "
                     : severity == Severity::kWarning ? "\u25B2 "
                                                      : "\u25CF ";
  return mark + std::string(SeverityName(severity));
}

// One row holds a finding with its notes, which become a list inside the message cell. The cells
// have to stay in the order of `columns` in FindingsSection.
std::string FindingRow(const FindingGroup& group, const SourceIndex& index,
                       const std::string& referenceLanguage) {
  const Diagnostic& finding = *group.finding;
  const std::string language = LanguageOfFile(finding.file);
  const std::string severity = SeverityName(finding.severity);
  const FindingTexts texts = TextsOf(group, index, referenceLanguage);
  // The message is escaped before the list is added, so that the list's own tags remain markup.
  std::string message = HtmlText(finding.message);
  if (!group.notes.empty()) {
    message += "<ul class=\"notes\">";
    for (const Diagnostic* note : group.notes)
      message += "<li>" + HtmlText(Place(*note)) + ": " + HtmlText(note->message) + "</li>";
    message += "</ul>";
  }
  // The row repeats its values as attributes, with line and column as separate numbers, so that
  // they can be read without taking the shown text apart.
  std::string row = "<tr role=\"row\"" + Attribute("data-severity", severity) +
                    Attribute("data-rule", finding.rule) + Attribute("data-language", language) +
                    Attribute("data-file", finding.file) +
                    Attribute("data-line", std::to_string(finding.line)) +
                    Attribute("data-column", std::to_string(finding.column)) + ">";
  row += Cell(" class=\"tag\"", std::string("<span class=\"sev sev-") + severity + "\">" +
                                    SeverityMark(finding.severity) + "</span>");
  row += Cell(" class=\"tag\"", HtmlText(finding.rule));
  row += Cell(" class=\"tag\"", HtmlText(language));
  row += Cell(" class=\"place\"", HtmlText(Place(finding)));
  row += Cell("", message);
  row += Cell(" class=\"id\"", HtmlText(texts.identifier));
  row += TextCell("reference", texts.reference);
  row += TextCell("translation", texts.translation);
  return row + "</tr>\n";
}

// The patterns of the bars and the legend: stale striped, untranslated
// cross-hatched, unrecorded dotted, current plain.
const char kPatterns[] =
    "<svg class=\"defs\" aria-hidden=\"true\" focusable=\"false\"><defs>"
    "<pattern id=\"p-stale\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#9a6700\"/>"
    "<rect width=\"2.5\" height=\"6\" fill=\"#fff\" fill-opacity=\".6\"/></pattern>"
    "<pattern id=\"p-untranslated\" width=\"7\" height=\"7\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"7\" height=\"7\" fill=\"#cf222e\"/><path d=\"M0 0L7 7M7 0L0 7\" "
    "stroke=\"#fff\" stroke-opacity=\".7\" stroke-width=\"1.4\"/></pattern>"
    "<pattern id=\"p-unrecorded\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"5\" height=\"5\" fill=\"#6e7781\"/><circle cx=\"2.5\" cy=\"2.5\" r=\"1.2\" "
    "fill=\"#fff\" fill-opacity=\".8\"/></pattern>"
    "</defs></svg>\n";

// One state of a language's strings, as the bar, the legend and the count cells share it.
struct Bucket {
  const char* name;  // also the class of its cells
  // A plain colour, or the id of a pattern in kPatterns, which HtmlReport writes once at the start
  // of the body. The ids have to agree in both places.
  const char* fill;
  // Refers into the statistics given to BucketsOf, so it can be read only while those exist.
  const StringCount& count;
};

// This order is that of the bar's parts, the legend and the count cells. The headings in
// LanguagesSection are written out by hand and have to follow it.
std::vector<Bucket> BucketsOf(const LanguageStatistics& counted) {
  return {{"current", "#1a7f37", counted.current},
          {"stale", "url(#p-stale)", counted.stale},
          {"untranslated", "url(#p-untranslated)", counted.untranslated},
          {"unrecorded", "url(#p-unrecorded)", counted.unrecorded}};
}

// The stacked bar of a language: each bucket's part of the reference's
// strings, in the legend's order, with its numbers as a tooltip and the
// whole as the bar's label.
std::string Bar(const LanguageStatistics& counted) {
  const size_t whole = counted.reference.strings;
  std::string label;
  std::string rects;
  // The strings already drawn, which is where the next part of the bar starts.
  size_t before = 0;
  for (const Bucket& bucket : BucketsOf(counted)) {
    label += (label.empty() ? "" : ", ") + std::to_string(bucket.count.strings) + " " + bucket.name;
    // An empty bucket is named in the label but draws nothing.
    if (bucket.count.strings == 0) continue;
    const size_t after = before + bucket.count.strings;
    const std::string tip = std::string(bucket.name) + ": " + std::to_string(bucket.count.strings) +
                            " of " + std::to_string(whole) + " (" +
                            Percent(bucket.count.strings, whole) + ")";
    // The width is the difference of two rounded edges, not a rounded share, so that neighbours
    // meet exactly. Three buckets of 1 string out of 3 have their edges at 0, 33.3, 66.7 and 100.0
    // and the widths 33.3, 33.4 and 33.3; shares rounded one by one would end at 99.9.
    rects += "<rect x=\"" + ShowTenths(Tenths(before, whole)) + "\" width=\"" +
             ShowTenths(Tenths(after, whole) - Tenths(before, whole)) +
             "\" height=\"100%\" fill=\"" + bucket.fill + "\">" +
             Element("title", "", HtmlText(tip)) + "</rect>";
    before = after;
  }
  // Reads like "fre: 6 current, 1 stale, 2 untranslated, 1 unrecorded of 10 strings".
  label = counted.language + ": " + label + " of " + CountOf(whole, "string", "strings");
  return "<svg role=\"img\"" + Attribute("aria-label", label) + ">" + rects + "</svg>";
}

// A count with its part of `whole` and its words: one cell of a language's row.
std::string CountCell(const char* name, const StringCount& count, size_t whole) {
  // The percentage is a share of the strings; the words are given as a bare count. `name` is the
  // bucket's name and becomes a class of the cell.
  return Element("td", std::string(" class=\"n ") + name + "\"",
                 "<span class=\"count\">" + std::to_string(count.strings) +
                     "</span> <span class=\"pct\">" + Percent(count.strings, whole) +
                     "</span> <span class=\"words\">" + CountOf(count.words, "word", "words") +
                     "</span>");
}

// Needs only the name and the fill of the bucket, not its count.
std::string LegendSwatch(const Bucket& bucket) {
  return std::string(
             "<li><svg width=\"28\" height=\"14\" aria-hidden=\"true\"><rect width=\"28\" "
             "height=\"14\" fill=\"") +
         bucket.fill + "\"/></svg>" + bucket.name + "</li>";
}

std::string LanguagesSection(const std::vector<LanguageStatistics>& languages) {
  std::string out =
      "<section aria-labelledby=\"languages-title\">\n<h2 id=\"languages-title\">Languages</h2>\n";
  // Without languages there are no bars, so the legend is left out as well.
  if (languages.empty())
    return out + "<p>No language was compared with a reference.</p>\n</section>\n";
  out += "<ul class=\"legend\" aria-label=\"Legend of the bars\">";
  // Going through BucketsOf gives the legend the same order and fills as the bars; the numbers
  // play no part here.
  for (const Bucket& bucket : BucketsOf(LanguageStatistics())) out += LegendSwatch(bucket);
  out +=
      "</ul>\n<p class=\"explain\">Current: translated for today's reference text. Stale: "
      "translated for an older one. Unrecorded: translated, with no record of the reference "
      "text it was made for. Words left: the reference words of the stale and untranslated "
      "strings.</p>\n";
  out +=
      "<div class=\"scroll stack\"><table class=\"languages stack\">\n<thead><tr><th "
      "scope=\"col\">Language</th>"
      "<th scope=\"col\">Progress</th><th scope=\"col\" class=\"n\">Strings</th>"
      "<th scope=\"col\" class=\"n\">Current</th><th scope=\"col\" class=\"n\">Stale</th>"
      "<th scope=\"col\" class=\"n\">Untranslated</th><th scope=\"col\" class=\"n\">Unrecorded</th>"
      "<th scope=\"col\" class=\"n\">Words left</th></tr></thead>\n<tbody>\n";
  for (const LanguageStatistics& counted : languages) {
    const size_t whole = counted.reference.strings;
    out += "<tr" + Attribute("data-language", counted.language) +
           Attribute("data-file", counted.file) + ">" +
           Element("th", " scope=\"row\"",
                   HtmlText(counted.language) + "<span class=\"file\">" + HtmlText(counted.file) +
                       "</span>") +
           Element("td", " class=\"bar\"", Bar(counted));
    out += Element("td", " class=\"n strings\"",
                   "<span class=\"count\">" + std::to_string(whole) +
                       "</span> <span class=\"words\">" +
                       CountOf(counted.reference.words, "word", "words") + "</span>");
    for (const Bucket& bucket : BucketsOf(counted))
      out += CountCell(bucket.name, bucket.count, whole);
    // Unrecorded strings are translated, so their words are not counted as left. With 12 stale and
    // 38 untranslated words of 200 in the reference, 50 are left, or 25.0%. This share is of
    // words, unlike those in the bucket cells.
    const size_t left = counted.stale.words + counted.untranslated.words;
    out +=
        Element("td", " class=\"n left\"",
                "<span class=\"count\">" + std::to_string(left) + "</span> <span class=\"pct\">" +
                    Percent(left, counted.reference.words) + " of the words</span>");
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table></div>\n</section>\n";
}

// The rules of the findings in --list-checks' order (with any other after
// them), and the languages of the findings in name order.
struct MatrixAxes {
  std::vector<std::string> rules;
  std::vector<std::string> languages;
};

// The sets drop repeats and put the languages in order. The empty language, for files that have
// none, sorts before the others. The matrix and the filters both take their axes from here, so
// they offer the same rules and languages.
MatrixAxes AxesOf(const std::vector<FindingGroup>& groups) {
  std::set<std::string> rules;
  std::set<std::string> languages;
  for (const FindingGroup& group : groups) {
    rules.insert(group.finding->rule);
    languages.insert(LanguageOfFile(group.finding->file));
  }
  MatrixAxes axes;
  // erase tells whether the rule had findings, so rules without any get no row. What is left in
  // the set afterwards are ids that AllRules does not know.
  for (const Rule& rule : AllRules())
    if (rules.erase(rule.id)) axes.rules.push_back(rule.id);
  axes.rules.insert(axes.rules.end(), rules.begin(), rules.end());
  axes.languages.assign(languages.begin(), languages.end());
  return axes;
}

// The shade of a count: 0 for none, then 1 to 4 by its part of the largest.
std::string Shade(size_t count, size_t largest) {
  // Rounds up, so that even a single finding is shaded: with a largest count of 10, 1 gives level
  // 1, 5 gives 2, 6 gives 3 and 10 gives 4. A zero count is answered first, which also keeps a
  // `largest` of 0 out of the division.
  const size_t level = count == 0 ? 0 : (count * 4 + largest - 1) / largest;
  return " class=\"h" + std::to_string(level) + "\"";
}

std::string LanguageHeading(const std::string& language) {
  return language.empty() ? "<span class=\"none\">other files</span>" : HtmlText(language);
}

std::string MatrixSection(const std::vector<FindingGroup>& groups) {
  std::string out =
      "<section aria-labelledby=\"matrix-title\">\n<h2 id=\"matrix-title\">Findings by rule and "
      "language</h2>\n";
  if (groups.empty()) return out + "<p>No findings.</p>\n</section>\n";
  const MatrixAxes axes = AxesOf(groups);
  std::map<std::pair<std::string, std::string>, size_t> counts;
  std::map<std::string, size_t> byRule;
  std::map<std::string, size_t> byLanguage;
  size_t largest = 0;
  for (const FindingGroup& group : groups) {
    const std::string language = LanguageOfFile(group.finding->file);
    // The increment yields the new count, so the largest cell is known at the end of the same
    // pass. Groups are counted, so a finding's notes add nothing.
    largest = std::max(largest, ++counts[{group.finding->rule, language}]);
    ++byRule[group.finding->rule];
    ++byLanguage[language];
  }
  out += "<div class=\"scroll\"><table class=\"matrix\">\n<thead><tr><th scope=\"col\">Rule</th>";
  for (const std::string& language : axes.languages)
    out += Element("th", " scope=\"col\"", LanguageHeading(language));
  out += "<th scope=\"col\">All</th></tr></thead>\n<tbody>\n";
  for (const std::string& rule : axes.rules) {
    out += "<tr>" + Element("th", " scope=\"row\"", HtmlText(rule));
    for (const std::string& language : axes.languages) {
      // A rule and language that never met have no entry in the map; the lookup adds one with 0.
      const size_t count = counts[{rule, language}];
      out += Element("td",
                     Shade(count, largest) + Attribute("data-rule", rule) +
                         Attribute("data-language", language),
                     std::to_string(count));
    }
    out += Element("td", Attribute("data-rule", rule),
                   "<strong>" + std::to_string(byRule[rule]) + "</strong>");
    out += "</tr>\n";
  }
  out += "</tbody>\n<tfoot><tr><th scope=\"row\">All</th>";
  for (const std::string& language : axes.languages)
    out += Element("td", "", "<strong>" + std::to_string(byLanguage[language]) + "</strong>");
  // Each group went once into a rule's sum and once into a language's, so this corner is the total
  // of the last column and of the last row alike.
  out += Element("td", "", "<strong>" + std::to_string(groups.size()) + "</strong>");
  return out + "</tr></tfoot>\n</table></div>\n</section>\n";
}

// The filter's first option has an empty value that stands for all, yet a file without a language
// has an empty language. The "=" keeps them apart: "fre" becomes "=fre" and the empty language
// becomes "=". Rules are written as they are.
std::string Options(const std::vector<std::string>& values, bool languages) {
  std::string out;
  for (const std::string& value : values)
    out += "<option" + Attribute("value", languages ? "=" + value : value) + ">" +
           (languages && value.empty() ? std::string("other files") : HtmlText(value)) +
           "</option>";
  return out;
}

std::string FindingsSection(const std::vector<FindingGroup>& groups, const SourceIndex& index,
                            const std::string& referenceLanguage) {
  const MatrixAxes axes = AxesOf(groups);
  // The filter form starts out hidden because it does nothing without JavaScript, as the noscript
  // text tells the reader. The paragraph with the count is a live region, so that a screen reader
  // announces changes to it.
  std::string out =
      "<section aria-labelledby=\"findings-title\">\n<h2 id=\"findings-title\">Findings</h2>\n"
      "<form id=\"filters\" class=\"filters\" hidden aria-label=\"Filters\">"
      "<label>Language <select id=\"filter-language\"><option value=\"\">all languages</option>" +
      Options(axes.languages, true) +
      "</select></label><label>Rule <select id=\"filter-rule\"><option value=\"\">all "
      "rules</option>" +
      Options(axes.rules, false) +
      "</select></label><label>Severity <select id=\"filter-severity\"><option value=\"\">all "
      "severities</option><option value=\"error\">error</option><option "
      "value=\"warning\">warning</option><option value=\"note\">note</option></select></label>"
      "<label class=\"search\">Search <input type=\"search\" id=\"filter-text\" "
      "placeholder=\"identifier, text, file or message\"></label></form>\n"
      "<noscript><p>Sorting and the filters need JavaScript; every finding is listed "
      "below.</p></noscript>\n"
      "<p id=\"shown\" aria-live=\"polite\">" +
      CountOf(groups.size(), "finding", "findings") + ".</p>\n";
  out +=
      "<div class=\"scroll stack\"><table class=\"findings stack\" id=\"findings\" "
      "role=\"table\">\n"
      "<thead role=\"rowgroup\"><tr role=\"row\">";
  // The key for data-key, then the heading. The order has to match the cells that FindingRow
  // writes.
  const char* const columns[][2] = {
      {"severity", "Severity"},        {"rule", "Rule"},
      {"language", "Language"},        {"place", "Place"},
      {"message", "Message"},          {"identifier", "Identifier"},
      {"reference", "Reference text"}, {"translation", "Translation"}};
  for (const auto& column : columns)
    out += std::string("<th scope=\"col\" role=\"columnheader\" data-key=\"") + column[0] + "\">" +
           column[1] + "</th>";
  out += "</tr></thead>\n<tbody role=\"rowgroup\">\n";
  for (const FindingGroup& group : groups) out += FindingRow(group, index, referenceLanguage);
  return out + "</tbody>\n</table></div>\n</section>\n";
}

// The reference strings and words of the report: those of each reference
// file that a language was compared with, once each.
StringCount ReferenceTotals(const std::vector<LanguageStatistics>& languages) {
  // insert reports whether the name is new. If two languages were compared with the same reference
  // file of 100 strings, the total is 100, not 200; the references of two folders are different
  // files and add up.
  std::set<std::string> counted;
  StringCount total;
  for (const LanguageStatistics& language : languages)
    if (counted.insert(language.referenceFile).second) {
      total.strings += language.reference.strings;
      total.words += language.reference.words;
    }
  return total;
}

std::string Total(const char* type, size_t count, const char* singular, const char* plural) {
  return std::string("<li class=\"total-") + type + "\"><span class=\"number\">" +
         std::to_string(count) + "</span> " + (count == 1 ? singular : plural) + "</li>";
}

std::string Fact(const char* name, const std::string& value) {
  // Only the value is escaped; the name is written as it stands.
  return std::string("<div><dt>") + name + "</dt><dd>" + HtmlText(value) + "</dd></div>";
}

std::string HeaderSection(const HtmlReportInput& input) {
  // With no language compared, both totals are 0, whatever sources were checked.
  const StringCount strings = ReferenceTotals(*input.languages);
  return "<header>\n<h1>String check report</h1>\n<dl class=\"facts\">" +
         Fact("Folder", input.folder) + Fact("Reference language", input.reference) +
         Fact("Date", input.date) + Fact("checkstrings", input.version) + "</dl>\n" +
         "<ul class=\"totals\" aria-label=\"Totals\">" +
         Total("errors", input.summary.errors, "error", "errors") +
         Total("warnings", input.summary.warnings, "warning", "warnings") +
         Total("strings", strings.strings, "string", "strings") +
         Total("words", strings.words, "word", "words") + "</ul>\n</header>\n";
}

}  // namespace

// Walks the text character by character, so the result is valid UTF-8 even when the input is not,
// and fits both in an element and in a quoted attribute.
std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t next = at;
    char32_t c;
    if (!DecodeUtf8(text, next, c)) {
      c = static_cast<unsigned char>(text[at]);  // not UTF-8: the byte's Latin-1 character
      // Moving on by a single byte keeps the loop going over malformed input. A lone byte E9
      // becomes U+00E9, which is then written as two bytes of UTF-8.
      next = at + 1;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Control characters other than tab and line feed are shown through ShowUnit instead of
        // being written into the page. That includes a carriage return, and the range from 7F to
        // 9F.
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F))
          out += ShowUnit(static_cast<char16_t>(c));
        else if (next - at > 1 || c >= 0x80)
          AppendUtf8(out, c);
        else
          out += static_cast<char>(c);
    }
    at = next;
  }
  return out;
}

std::string LanguageOfFile(const std::string& name) {
  // Both separators count, so Windows paths work too.
  size_t base = name.find_last_of("/\\");
  std::string_view file(name);
  file.remove_prefix(base == std::string::npos ? 0 : base + 1);
  // A table belongs to its source's language: "dir/bstrings.fre" gives the same answer as
  // "dir/strings.fre". The letter is dropped only when a source's name follows it.
  if (!file.empty() && (file[0] == 'b' || file[0] == 'B') && IsSourceFileName(file.substr(1)))
    file.remove_prefix(1);
  // The matrix and the language filter show this empty name as "other files".
  if (!IsSourceFileName(file)) return "";
  // Skips the eight characters of "strings.", which leaves the extension.
  return StateLanguage(file.substr(8));
}

std::string HtmlReport(const HtmlReportInput& input) {
  const std::vector<FindingGroup> groups = GroupFindings(*input.findings);
  // Without kept sources the index is empty, and the identifier and text cells of the findings
  // stay blank.
  const SourceIndex index = IndexSources(*input.sources);
  // The same string is hashed for the policy and written into the page, so the two cannot differ.
  const std::string style = kReportStyle;
  const std::string script = kReportScript;
  // Only the page's own style sheet and script, by their hashes: no request
  // leaves the page, and no script or handler that got into it would run.
  const std::string policy = "default-src 'none'; style-src 'sha256-" + Base64(Sha256(style)) +
                             "'; script-src 'sha256-" + Base64(Sha256(script)) +
                             "'; base-uri 'none'; form-action 'none'";
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\"" +
      Attribute("content", policy) +
      ">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>String check report: " +
      HtmlText(input.folder) +
      "</title>\n"
      "<style>" +
      style + "</style>\n</head>\n<body>\n" + kPatterns;
  out += HeaderSection(input);
  out += "<main>\n" + LanguagesSection(*input.languages) + MatrixSection(groups) +
         FindingsSection(groups, index, input.reference) + "</main>\n";
  out += "<footer><p>Made by checkstrings " + HtmlText(input.version) +
         ". Every finding is in this file; it loads nothing.</p></footer>\n";
  // Nothing may be put between the tags and the script, not even a line break: the browser hashes
  // the element's exact content and would refuse to run it. The same holds for the style element.
  // Coming last, the script finds the whole page above it already parsed.
  out += "<script>" + script + "</script>\n</body>\n</html>\n";
  return out;
}
