// The table of rules behind --list-checks, --enable, --disable and the
// severities of the findings.
#include "check/rules.h"

namespace {

// Holds the severity, default state and description of the checker's rules in one table, and
// builds findings from it. MakeFinding looks a rule up by id to give a finding its severity, so
// changing a severity here changes it wherever findings are made that way. Difference only words a
// message, and RelatedNote bypasses the table. The order of the entries is visible outside:
// AllRules hands it out as it is, and the SARIF report numbers the rules by it. Each id should
// appear once, since FindRule stops at the first match.
const std::vector<Rule> kRules = {
    {rules::kByteOrderMark, Severity::kError, true,
     "the first two bytes are not the byte-order mark FF FE, or the file is shorter"},
    {rules::kEncoding, Severity::kError, true,
     "the source is UTF-8 or UTF-16BE text, not UTF-16LE"},
    {rules::kTableAsSource, Severity::kError, true,
     "a strings.* file holds a binary table, not source text"},
    {rules::kDuplicateId, Severity::kError, true, "an identifier is defined twice"},
    {rules::kWideIdChar, Severity::kError, true,
     "an identifier character above U+00FF, which the table stores as '?'"},
    {rules::kCaseOnlyId, Severity::kWarning, true,
     "identifiers that differ only in the case of A-Z (key order holds them equal)"},
    {rules::kUnknownEscape, Severity::kWarning, true,
     "an unknown escape, or a backslash at the end of a value line"},
    {rules::kTextBeforeId, Severity::kWarning, true,
     "text before STR_ on an identifier line, which is dropped"},
    {rules::kIdTrailingSpace, Severity::kWarning, true,
     "white space at the end of an identifier, which is part of it"},
    {rules::kMixedLineEnds, Severity::kWarning, true, "CR LF and LF line ends mixed in one file"},
    {rules::kNoEndLine, Severity::kWarning, true, "no end line ('$')"},
    {rules::kNoValueLine, Severity::kWarning, true, "an identifier line without a value line"},
    {rules::kZeroChar, Severity::kWarning, true, "a zero character, which ends its line"},
    {rules::kOddByteCount, Severity::kWarning, true,
     "an odd number of bytes, whose last byte is ignored"},
    {rules::kAfterEndLine, Severity::kNote, true, "identifier lines after the end line"},
    {rules::kSkippedEntry, Severity::kWarning, true,
     "a strings.* entry that is no readable file (a folder, a FIFO, a dangling link)"},
    {rules::kNoReference, Severity::kNote, true,
     "the reference language's source is missing, so languages are not compared"},
    {rules::kMissingId, Severity::kError, true, "an identifier of the reference is missing"},
    {rules::kExtraId, Severity::kWarning, true, "an identifier that the reference does not have"},
    {rules::kIdLineEnds, Severity::kError, true,
     "identifiers differ from the reference's by the CR of a CR LF line end"},
    {rules::kPlaceholders, Severity::kError, true,
     "printf placeholders differ from the reference's in the arguments they take (number, type, "
     "size: %ld is not %d); a numbered one (%2$s) counts by its number"},
    {rules::kPlaceholderMix, Severity::kError, true,
     "numbered (%1$s) and plain (%s) placeholders in one string, which formatters refuse"},
    {rules::kPercentSign, Severity::kError, true,
     "a percent sign not written %% in a string with placeholders or %% (the reference's "
     "decides); elsewhere a % after a digit or before a space (50%, 50 %) is text"},
    {rules::kPlaceholderWidth, Severity::kWarning, true,
     "the width or precision of a placeholder differs from the reference's (%12s, %.2f)"},
    {rules::kBracePlaceholders, Severity::kError, true,
     "brace placeholders ({0}, {1:N0}, {name}) differ from the reference's as a set; braces are "
     "text where the reference has none"},
    {rules::kMarkup, Severity::kError, true,
     "the sequence of tags (<b>, </b>, <br/>, {color:red} ... {/color}) differs from the "
     "reference's"},
    {rules::kBlank, Severity::kError, true, "the translation is blank, the reference is not"},
    {rules::kUntranslated, Severity::kWarning, true,
     "the translation is the reference's text of two or more words (see --same-ok)"},
    {rules::kNewlines, Severity::kWarning, true, "the number of \\n escapes differs"},
    {rules::kEndWhitespace, Severity::kWarning, true,
     "white space at the start or the end differs from the reference's"},
    {rules::kNumbers, Severity::kWarning, true, "the set of numbers differs from the reference's"},
    {rules::kEndPunctuation, Severity::kWarning, true,
     "the end punctuation differs from the reference's (each language's conventions kept)"},
    {rules::kLength, Severity::kWarning, true,
     "the translation is more than --max-ratio times as long as the reference"},
    {rules::kStaleTranslation, Severity::kWarning, true,
     "the translation was made for another reference text than today's (see the translation "
     "state)"},
    {rules::kUnrecordedTranslation, Severity::kWarning, false,
     "the translation state has no record of the reference text a translation was made for"},
    {rules::kTableInvalid, Severity::kError, true, "a table that the game cannot read"},
    {rules::kTableOrder, Severity::kError, true, "a table whose entries are not in key order"},
    {rules::kTableIdLineFeed, Severity::kError, true,
     "a table identifier with a line feed, which no source line can give"},
    {rules::kTableFiller, Severity::kWarning, true,
     "the filler byte after the identifiers is not FF"},
    {rules::kTableTrailingBytes, Severity::kWarning, true, "bytes after a table's last value"},
    {rules::kTableStale, Severity::kWarning, true,
     "a table that differs from what buildstrings writes for its source now"},
    {rules::kTableMissing, Severity::kError, false,
     "a source without its table beside it (on with --tables)"},
};

}  // namespace

// Returns the table itself, not a copy, so positions in it agree between calls. The vector is
// filled during start-up; code that runs in another file's static initializers must not call this,
// as the table may still be empty then.
const std::vector<Rule>& AllRules() {
  return kRules;
}

// Compares the characters of the ids, not their addresses, so an id typed on a command line is
// found as well as a constant from rules.h. The result points into the constant table and stays
// valid while the program runs; the caller must test it for nullptr.
const Rule* FindRule(std::string_view id) {
  for (const Rule& rule : kRules)
    if (id == rule.id)
      return &rule;
  return nullptr;
}

// An id that is not in the table still gives a finding, with the severity of an error, so a
// forgotten entry is not silent. With rules::kLength the severity is kWarning. `onByDefault` is
// not looked at: whether a rule is switched on has to be settled elsewhere. `rule` must not be
// null, as it is read as text.
Diagnostic MakeFinding(const char* rule, const std::string& file, size_t line, size_t column,
                       const std::string& message) {
  const Rule* known = FindRule(rule);
  return Diagnostic{file, line, column, known ? known->severity : Severity::kError, message, rule};
}

// The empty rule sets such a note apart from a finding of note severity, which carries its rule's
// id. Nothing in it names the finding it belongs to; only its position does, so it must be added
// right after that finding, before the next one.
Diagnostic RelatedNote(const std::string& file, size_t line, size_t column,
                       const std::string& message) {
  return Diagnostic{file, line, column, Severity::kNote, message, ""};
}

// With "numbers differ", "3", "5" and "en.txt" the message is "numbers differ from the reference:
// 3 here, 5 in en.txt", so `what` must read well before "from the reference". The result keeps the
// `rule` pointer, not a copy of its text, so pass a constant from rules.h and not a temporary
// string.
ValueFinding Difference(const char* rule, const std::string& what, const std::string& here,
                        const std::string& there, const std::string& referenceName) {
  return ValueFinding{
      rule, what + " from the reference: " + here + " here, " + there + " in " + referenceName};
}
