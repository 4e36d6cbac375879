// The state file: its records read line by line, each malformed line
// reported at its place, and written back in one stable order.
#include "state/translation_state.h"

#include "base/atomic_file.h"
#include "base/hex_digit.h"
#include "base/key_fold.h"
#include "base/whole_file.h"
#include "source/utf8.h"

namespace {

// What the file says about itself; the tools write it at the top.
const char kHeader[] =
    "# Translation state: the reference text that each translation was made for,\n"
    "# one record a line: LANGUAGE IDENTIFIER \"TEXT\". importstrings writes it,\n"
    "# checkstrings and exportstrings read it. A blank line follows each record so\n"
    "# that git merges two branches' changes to neighbouring records cleanly.\n"
    "\n";

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// The length of the UTF-8 character at `at`, or 0 when the bytes there are
// not one.
size_t Utf8Length(std::string_view text, size_t at) {
  size_t next = at;
  char32_t c;
  return DecodeUtf8(text, next, c) ? next - at : 0;
}

// True for a field that can stand without quotes: no space, control
// character, quote or backslash, not a comment's start, and UTF-8.
bool IsBare(std::string_view field) {
  // An empty field written bare would vanish between its spaces, and a leading '#' would turn a
  // record into a comment, so both need quotes.
  if (field.empty() || field[0] == '#')
    return false;
  for (size_t at = 0; at < field.size();) {
    const unsigned char byte = static_cast<unsigned char>(field[at]);
    if (byte <= 0x20 || byte == 0x7F || byte == '"' || byte == '\\')
      return false;
    const size_t length = Utf8Length(field, at);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  return "\"" + EscapedText(text) + "\"";
}

// Whatever is left bare here must come back unchanged from LineReader::Bare, which resolves no
// escapes.
std::string Field(std::string_view text) {
  return IsBare(text) ? std::string(text) : Quoted(text);
}

// One line of the file, read field by field.
struct LineReader {
  std::string_view line;
  size_t at = 0;
  std::string problem;  // what is wrong, at `at`

  // Returns false so that a caller can report and leave in one statement. ParseState later turns
  // `at` into the column of the error.
  bool Fail(size_t where, std::string why) {
    at = where;
    problem = std::move(why);
    return false;
  }

  void SkipSpace() {
    while (at < line.size() && IsSpace(line[at]))
      ++at;
  }

  // Expects `at` on the opening quote and appends to `field`, which Next has cleared.
  bool Quoted(std::string& field) {
    const size_t open = at++;
    while (at < line.size() && line[at] != '"') {
      if (line[at] != '\\') {
        field += line[at++];
        continue;
      }
      const size_t escape = at;
      const char code = at + 1 < line.size() ? line[at + 1] : '\0';
      // With a backslash as the line's last byte this steps one past the end; the '\0' branch
      // below then fails and puts `at` back on the backslash.
      at += 2;
      if (code == '\\' || code == '"')
        field += code;
      else if (code == 'n')
        field += '\n';
      else if (code == 'r')
        field += '\r';
      else if (code == 't')
        field += '\t';
      else if (code == 'x' && at + 1 < line.size() && HexDigitValue(line[at]) >= 0 &&
               HexDigitValue(line[at + 1]) >= 0) {
        // `at` is already past the x here, so \xE9 gives 14 * 16 + 9 = 233 as one raw byte. This
        // is how bytes that are not UTF-8 survive in a file whose lines must be UTF-8.
        field += static_cast<char>(HexDigitValue(line[at]) * 16 + HexDigitValue(line[at + 1]));
        at += 2;
      } else if (code == '\0') {
        return Fail(escape, "a backslash at the end of the line");
      } else {
        // Also reached by \x without two hex digits after it.
        return Fail(escape, "unknown escape '\\" + std::string(1, code) +
                                "' (\\\\, \\\", \\n, \\r, \\t and \\xHH are known)");
      }
    }
    // Reported at the opening quote, since the end of the line would not show which field was left
    // open.
    if (at == line.size())
      return Fail(open, "the quoted field has no closing quote");
    // A field of two quotes alone ends here with `field` empty, which is how an empty text is
    // recorded.
    ++at;
    if (at < line.size() && !IsSpace(line[at]))
      return Fail(at, "a space must follow the closing quote");
    return true;
  }

  bool Bare(std::string& field) {
    while (at < line.size() && !IsSpace(line[at])) {
      if (line[at] == '"' || line[at] == '\\')
        return Fail(at, std::string("a ") + (line[at] == '"' ? "quote" : "backslash") +
                            " inside a field; put the field in quotes and escape it");
      field += line[at++];
    }
    return true;
  }

  // The next field, quoted or bare; false at the end of the line or at a fault.
  bool Next(std::string& field) {
    SkipSpace();
    // `problem` stays empty here, which is how ReadRecord tells a line that ran out of fields from
    // a fault within one.
    if (at == line.size())
      return false;
    field.clear();
    return line[at] == '"' ? Quoted(field) : Bare(field);
  }
};

// The column (from 1, in characters) of byte `at` of `line`.
size_t ColumnOf(std::string_view line, size_t at) {
  size_t column = 1;
  // Continuation bytes (10xxxxxx) are not counted: in C3 A9 20 78, byte 3 is the third character,
  // so the column is 3.
  for (size_t i = 0; i < at && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
      ++column;
  return column;
}

// Where `line` stops being UTF-8, or npos.
size_t FindNonUtf8(std::string_view line) {
  for (size_t at = 0; at < line.size();) {
    const size_t length = Utf8Length(line, at);
    if (length == 0)
      return at;
    at += length;
  }
  return std::string_view::npos;
}

// The marker must be followed by a space, a tab or the line's end, so a longer word that merely
// begins with the same seven characters is still read as a field.
bool IsConflictMarker(std::string_view line) {
  for (const char* marker : {"<<<<<<<", "|||||||", "=======", ">>>>>>>"})
    if (line.compare(0, 7, marker) == 0 && (line.size() == 7 || IsSpace(line[7])))
      return true;
  return false;
}

// Reads one line that is neither blank nor a comment into `key` and `text`;
// false with the reason and its byte in `reader`.
bool ReadRecord(LineReader& reader, StateKey& key, std::string& text) {
  // Checked over the whole line before it is split, so that a malformed byte is reported as such,
  // wherever it stands.
  const size_t bad = FindNonUtf8(reader.line);
  if (bad != std::string_view::npos)
    return reader.Fail(bad, "not UTF-8 text");
  // Must come before the fields are read: "<<<<<<< HEAD" would otherwise pass as a language and an
  // identifier and be reported as a record without its text.
  if (IsConflictMarker(reader.line))
    return reader.Fail(0, "a merge conflict marker: resolve the conflict, keeping one record "
                          "of each language and identifier");
  std::string* fields[] = {&key.first, &key.second, &text};
  static const char* const names[] = {"a language", "an identifier", "the quoted reference text"};
  for (size_t i = 0; i < 3; ++i) {
    if (!reader.Next(*fields[i])) {
      if (reader.problem.empty())
        reader.problem = std::string("the record ends before ") + names[i] +
                         " (a record is LANGUAGE IDENTIFIER \"TEXT\")";
      return false;
    }
  }
  reader.SkipSpace();
  if (reader.at < reader.line.size())
    return reader.Fail(reader.at, "text after the record's three fields");
  // Only a quoted "" can get here, as a bare field has at least one character. An empty identifier
  // is accepted.
  if (key.first.empty())
    return reader.Fail(0, "the language is empty");
  return true;
}

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    // The length is 1 for ASCII and 0 for a byte that starts no valid character. Both fall through
    // to the single-byte cases, so a malformed byte is escaped alone and reading resumes at the
    // next one.
    const size_t length = byte >= 0x80 ? Utf8Length(text, at) : 1;
    if (length > 1) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    if (byte == '"')
      out += "\\\"";
    else if (byte == '\\')
      out += "\\\\";
    else if (byte == '\n')
      out += "\\n";
    else if (byte == '\r')
      out += "\\r";
    else if (byte == '\t')
      out += "\\t";
    else if (byte < 0x20 || byte >= 0x7F)
      out += "\\x" + ShowByte(byte);
    else
      out += static_cast<char>(byte);
  }
  return out;
}

std::string StateFileIn(const std::string& folder) {
  if (folder.empty())
    return kStateFileName;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + kStateFileName;
}

std::string StateLanguage(std::string_view extension) {
  return FoldKey(extension);
}

// Compares `language` byte by byte, so it must already be in StateLanguage's form. The pointer
// refers into the map: it stays valid until that record is erased, and RecordText on the same key
// changes the text it shows.
const std::string* RecordedText(const TranslationState& state, const std::string& language,
                                const std::string& identifier) {
  auto found = state.records.find(StateKey(language, identifier));
  return found == state.records.end() ? nullptr : &found->second;
}

void RecordText(TranslationState& state, const std::string& language,
                const std::string& identifier, const std::string& text) {
  state.records[StateKey(language, identifier)] = text;
}

// A faulty line does not stop the reading, so one call reports the faults of many lines. Even when
// the result is false, `state` holds the records that were good, and `errors` is added to, not
// cleared.
bool ParseState(std::string_view bytes, const std::string& name, TranslationState& state,
                DiagnosticList& errors) {
  state.records.clear();
  // The records carry no line numbers, so these are kept aside for the message about a second
  // record.
  std::map<StateKey, size_t> firstLines;
  bool clean = true;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)  // the mark some editors put first
    bytes.remove_prefix(3);
  size_t start = 0;
  for (size_t lineNumber = 1; start < bytes.size(); ++lineNumber) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos)
      end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // For a last line without a line feed this is one past the size, which ends the loop. A line
    // feed at the very end starts no further line.
    start = end + 1;
    // Left in place, the CR would follow the closing quote and fail the rule that a space must
    // come there.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    LineReader reader;
    reader.line = line;
    reader.SkipSpace();
    if (reader.at == line.size() || line[reader.at] == '#')
      continue;
    reader.at = 0;
    StateKey key;
    std::string text;
    if (!ReadRecord(reader, key, text)) {
      errors.push_back(Diagnostic{name, lineNumber, ColumnOf(line, reader.at), Severity::kError,
                                  reader.problem});
      clean = false;
      continue;
    }
    // Copies the key, which is still needed for the message below or for the move into `state`. On
    // a duplicate the earlier line number stays.
    auto first = firstLines.emplace(key, lineNumber);
    if (!first.second) {
      errors.push_back(Diagnostic{name, lineNumber, 1, Severity::kError,
                                  "a second record of " + Field(key.first) + " " +
                                      Field(key.second) + "; the first is on line " +
                                      std::to_string(first.first->second)});
      clean = false;
      // The first record keeps its text; the second is dropped.
      continue;
    }
    state.records.emplace(std::move(key), std::move(text));
  }
  return clean;
}

// The map's order makes the output depend on the records alone, not on the order they were added.
// ParseState skips the header and the blank lines when it reads this back.
std::string FormatState(const TranslationState& state) {
  std::string out = kHeader;
  for (const auto& record : state.records)
    out += Field(record.first.first) + " " + Field(record.first.second) + " " +
           Quoted(record.second) + "\n\n";
  return out;
}

bool ReadStateFile(const std::string& path, TranslationState& state, DiagnosticList& errors) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(path, bytes);
  if (!read) {
    // ParseState clears the records itself, but it is not reached on this path, and old records
    // must not pass for the file's content.
    state.records.clear();
    if (read.missing)
      return true;
    errors.push_back(Diagnostic{path, 0, 0, Severity::kError, "cannot read it: " + read.reason});
    return false;
  }
  return ParseState(bytes, path, state, errors);
}

bool WriteStateFile(const std::string& path, const TranslationState& state, std::string& error) {
  return WriteFileAtomically(path, FormatState(state), error);
}
