// CheckSource: hooks on the parser's walk that turn what it meets into
// findings with positions, and the checks of the bytes around the text.
#include "check/source_check.h"

#include "check/identifiers.h"
#include "check/rules.h"
#include "source/parse.h"
#include "source/parse_walk.h"

namespace {

enum LineEnd { kNoLineEnd, kLf, kCrLf };

const char* LineEndName(LineEnd end) {
  return end == kCrLf ? "CR LF" : "LF";
}

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

// The place right after the last unit of the text.
SourcePosition EndOfText(const char16_t* text, const char16_t* end) {
  SourcePosition position{1, 1};
  for (const char16_t* at = text; at != end; ++at) {
    if (*at == u'\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

struct CheckHooks {
  const std::string& name;
  CheckedSource& source;
  DiagnosticList& out;
  size_t line = 0;
  const char16_t* lineStart = nullptr;
  const char16_t* lineNext = nullptr;
  LineEnd firstLineEnd = kNoLineEnd;
  size_t firstLineEndLine = 0;
  bool mixedReported = false;
  bool valuePending = false;  // an identifier line waits for its value line
  bool endMissing = false;

  void Report(size_t column, const char* rule, const std::string& message) {
    out.push_back(Finding(rule, name, line, column, message));
  }

  // The line's content as the parser takes it: up to a zero unit or the line feed.
  const char16_t* ContentEnd() const {
    const char16_t* at = lineStart;
    while (at != lineNext && *at != u'\n' && *at != 0)
      ++at;
    return at;
  }

  void CheckLineEnd() {
    LineEnd lineEnd = kNoLineEnd;
    if (lineNext != lineStart && lineNext[-1] == u'\n')
      lineEnd = lineNext - lineStart >= 2 && lineNext[-2] == u'\r' ? kCrLf : kLf;
    if (lineEnd == kNoLineEnd || mixedReported)
      return;
    if (firstLineEnd == kNoLineEnd) {
      firstLineEnd = lineEnd;
      firstLineEndLine = line;
    } else if (lineEnd != firstLineEnd) {
      mixedReported = true;
      size_t column = static_cast<size_t>(lineNext - lineStart) - (lineEnd == kCrLf ? 1 : 0);
      Report(column, rules::kMixedLineEnds,
             std::string("mixed line ends: ") + LineEndName(lineEnd) + " here, " +
                 LineEndName(firstLineEnd) + " on line " + std::to_string(firstLineEndLine));
    }
  }

  void Line(const char16_t* start, const char16_t* next) {
    ++line;
    lineStart = start;
    lineNext = next;
    valuePending = false;
    CheckLineEnd();
    const char16_t* contentEnd = ContentEnd();
    if (contentEnd != next && *contentEnd == 0)
      Report(static_cast<size_t>(contentEnd - start) + 1, rules::kZeroChar,
             "zero character ends the line; the rest of it is ignored");
  }

  void IdentifierLine(size_t mark) {
    source.positions.push_back(SourcePosition{line, mark + 1});
    valuePending = true;
    for (size_t i = 0; i < mark; ++i) {
      if (!IsBlank(lineStart[i])) {
        Report(1, rules::kTextBeforeId, "text before STR_ is dropped from the identifier");
        break;
      }
    }
    const char16_t* identifier = lineStart + mark + kIdentifierMarkLength;
    const char16_t* last = ContentEnd();
    if (last != identifier && last[-1] == u'\r')
      --last;
    const char16_t* blanks = last;
    while (blanks != identifier && IsBlank(blanks[-1]))
      --blanks;
    if (blanks != last)
      Report(static_cast<size_t>(blanks - lineStart) + 1, rules::kIdTrailingSpace,
             "trailing white space is part of the identifier");
  }

  void WideIdentifierUnit(size_t index, char16_t unit) {
    Report(index + 1, rules::kWideIdChar,
           "identifier character " + ShowUnit(unit) + " is above U+00FF and becomes '?'");
  }

  void UnknownEscape(size_t index, const char16_t* escape, size_t length) {
    std::string message;
    if (length == 0)
      message = "backslash at the end of the line is dropped";
    else if (*escape > 0x20 && *escape < 0x7F)
      message = std::string("unknown escape '\\") + static_cast<char>(*escape) + "' is dropped";
    else
      message =
          "unknown escape: the backslash and the " + ShowUnit(*escape) + " after it are dropped";
    Report(index + 1, rules::kUnknownEscape, message);
  }

  void MissingEndLine() { endMissing = true; }
};

void CheckHead(const std::string& name, size_t size, const std::string& head, DiagnosticList& out) {
  if (size < 2) {
    out.push_back(
        Finding(rules::kByteOrderMark, name, 1, 1,
                   "file of " + CountOf(size, "byte", "bytes") + " has no byte-order mark"));
    return;
  }
  if (head.compare(0, 2, "\xFF\xFE") == 0)
    return;
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < 2; ++i) {
    unsigned char byte = static_cast<unsigned char>(head[i]);
    if (i > 0)
      shown += ' ';
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  out.push_back(Finding(
      rules::kByteOrderMark, name, 1, 1,
      "first two bytes " + shown + " are not the byte-order mark FF FE; they are skipped"));
}

// Identifier lines after the end line: the walk never reads them.
void CheckAfterEndLine(const char16_t* cursor, const char16_t* end, size_t line,
                       const std::string& name, DiagnosticList& out) {
  std::u16string file_line;
  size_t count = 0;
  Diagnostic first = Finding(rules::kAfterEndLine, name, 0, 0, "");
  while (ReadLine(cursor, end, file_line)) {
    ++line;
    size_t mark = FindIdentifierMark(file_line);
    if (mark == std::u16string::npos)
      continue;
    if (count++ == 0) {
      first.line = line;
      first.column = mark + 1;
    }
  }
  if (count == 0)
    return;
  first.message = CountOf(count, "identifier line", "identifier lines") + " after the end line " +
                  (count == 1 ? "is" : "are") + " not read";
  out.push_back(first);
}

}  // namespace

void CheckSource(const std::string& name, size_t size, const std::string& head,
                 const std::vector<char16_t>& text, CheckedSource& source, DiagnosticList& out) {
  source = CheckedSource();
  source.name = name;
  DiagnosticList found;
  CheckHead(name, size, head, found);
  const char16_t* begin = text.data();
  const char16_t* end = text.empty() ? begin : begin + text.size() - 1;
  const SourcePosition endOfText = EndOfText(begin, end);
  if (size > 2 && (size - 2) % 2 != 0)
    found.push_back(Finding(rules::kOddByteCount, name, endOfText.line, endOfText.column,
                            "odd number of bytes: the last byte is ignored"));

  CheckHooks hooks{name, source, found};
  const char16_t* cursor = begin;
  WalkEntries(cursor, end, source.entries, hooks);
  if (hooks.valuePending) {
    const SourcePosition& at = source.positions.back();
    found.push_back(
        Finding(rules::kNoValueLine, name, at.line, at.column, "identifier has no value line"));
  }
  if (hooks.endMissing) {
    source.end = endOfText;
    found.push_back(Finding(rules::kNoEndLine, name, endOfText.line, endOfText.column,
                            "no end line ('$'): the list ends with the text"));
  } else {
    source.end = SourcePosition{hooks.line, 1};
    CheckAfterEndLine(cursor, end, hooks.line, name, found);
  }
  CheckIdentifiers(source, found);
  SortByPosition(found);
  out.insert(out.end(), found.begin(), found.end());
}
