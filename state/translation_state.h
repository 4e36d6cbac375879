// The translation state of a strings folder: for each language and
// identifier, the reference text that its translation was made for, kept in
// one text file beside the sources.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/diagnostic.h"

// The state file's name. It does not start with "strings.", so buildstrings
// and the checker's folder listing leave it alone.
inline constexpr char kStateFileName[] = "translation-state.txt";

// A record's key: the language (as StateLanguage gives it) and the
// identifier (after STR_, without the CR of a CR LF line end, its bytes as
// the characters U+0000 to U+00FF in UTF-8).
using StateKey = std::pair<std::string, std::string>;

// The records in the order the file holds them: by language, then by
// identifier, byte by byte. Each maps to the reference text as the
// translation files show it (escapes resolved, the CR of a CR LF line end
// left out, UTF-8).
struct TranslationState {
  std::map<StateKey, std::string> records;
};

// `text` as the file writes it between quotes: UTF-8 characters as they
// are; the quote, the backslash, tab, line feed and carriage return escaped
// as in C; any other control character or byte that is not part of UTF-8
// as \xHH. Messages quote recorded texts so too.
std::string EscapedText(std::string_view text);

// The state file of `folder`: "translation-state.txt" for "" (the current
// folder), "dir/translation-state.txt" for "dir" or "dir/".
std::string StateFileIn(const std::string& folder);

// The language of strings.EXTENSION as the state names it: A-Z as a-z, since
// buildstrings takes the extension in any letter case.
std::string StateLanguage(std::string_view extension);

// The reference text recorded for `language` and `identifier`, or nullptr.
const std::string* RecordedText(const TranslationState& state, const std::string& language,
                                const std::string& identifier);

// Sets the record of `language` and `identifier` to `text`.
void RecordText(TranslationState& state, const std::string& language,
                const std::string& identifier, const std::string& text);

// Reads the bytes of the state file `name` into `state`. Each line that is
// not a record, a comment or blank is an error at its place in `errors`, and
// so is a second record of one language and identifier; false when there is
// one.
bool ParseState(std::string_view bytes, const std::string& name, TranslationState& state,
                DiagnosticList& errors);

// The file's bytes: a comment that says what it holds, then each record on a
// line of its own with a blank line after it.
std::string FormatState(const TranslationState& state);

// Reads the state file `path`; a missing file is a state without records.
// False with the errors in `errors` when it cannot be read (an error without
// a line) or is malformed (ParseState).
bool ReadStateFile(const std::string& path, TranslationState& state, DiagnosticList& errors);

// Replaces `path` with FormatState(state) in one step; on failure `path` is
// untouched and `error` says why.
bool WriteStateFile(const std::string& path, const TranslationState& state, std::string& error);
