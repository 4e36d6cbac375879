// CheckSource: the parse's findings as diagnostics, and the checks of the
// bytes around the text and of the lines after the end line.
#include "check/source_check.h"

#include <utility>

#include "check/identifiers.h"
#include "check/rules.h"
#include "source/encoding.h"
#include "source/parse.h"

namespace {

// Turns the first bytes of a source file and the results of its parse into diagnostics, and fills
// the CheckedSource that later checks read. CheckSource gathers findings in a list of its own, in
// this order: byte-order mark, odd last byte, parse findings, lines after the end line,
// identifiers. It then sorts them by position and appends them to the caller's list. A parse
// finding goes through DiagnosticOf, which joins the rule from RuleOf to the text from MessageOf.
// Checks that scan the rest of the text must run before the parsed entries move into the caller's
// source.
SourcePosition PositionOf(const TextPosition& at) {
  return SourcePosition{at.line, at.column};
}

const char* LineEndName(char16_t unit) {
  return unit == u'\r' ? "CR LF" : "LF";
}

std::string EscapeMessage(char16_t escape) {
  // Only visible ASCII is quoted: q gives '\q', while a space (0x20) or a control character is
  // shown by its code through ShowUnit.
  if (escape > 0x20 && escape < 0x7F)
    return std::string("unknown escape '\\") + static_cast<char>(escape) + "' is dropped";
  return "unknown escape: the backslash and the " + ShowUnit(escape) + " after it are dropped";
}

// The rule of each kind of finding of the parse.
const char* RuleOf(FindingKind kind) {
  switch (kind) {
    case FindingKind::kUnknownEscape:
    case FindingKind::kBackslashAtLineEnd:
      return rules::kUnknownEscape;
    case FindingKind::kWideIdentifierUnit:
      return rules::kWideIdChar;
    case FindingKind::kZeroUnit:
      return rules::kZeroChar;
    case FindingKind::kTextBeforeMark:
      return rules::kTextBeforeId;
    case FindingKind::kTrailingBlanks:
      return rules::kIdTrailingSpace;
    case FindingKind::kMixedLineEnds:
      return rules::kMixedLineEnds;
    case FindingKind::kMissingValueLine:
      return rules::kNoValueLine;
    case FindingKind::kMissingEndLine:
      return rules::kNoEndLine;
  }
  return rules::kUnknownEscape;
}

std::string MessageOf(const Finding& finding) {
  switch (finding.kind) {
    case FindingKind::kUnknownEscape:
      return EscapeMessage(finding.unit);
    case FindingKind::kBackslashAtLineEnd:
      return "backslash at the end of the line is dropped";
    case FindingKind::kWideIdentifierUnit:
      return "identifier character " + ShowUnit(finding.unit) + " is above U+00FF and becomes '?'";
    case FindingKind::kZeroUnit:
      return "zero character ends the line; the rest of it is ignored";
    case FindingKind::kTextBeforeMark:
      return "text before STR_ is dropped from the identifier";
    case FindingKind::kTrailingBlanks:
      return "trailing white space is part of the identifier";
    case FindingKind::kMixedLineEnds:
      return std::string("mixed line ends: ") + LineEndName(finding.unit) + " here, " +
             LineEndName(finding.unit == u'\r' ? u'\n' : u'\r') + " on line " +
             std::to_string(finding.otherLine);
    case FindingKind::kMissingValueLine:
      return "identifier has no value line";
    case FindingKind::kMissingEndLine:
      return "no end line ('$'): the list ends with the text";
  }
  return "";
}

// The diagnostic for one finding of the parse.
Diagnostic DiagnosticOf(const std::string& name, const Finding& finding) {
  return MakeFinding(RuleOf(finding.kind), name, finding.at.line, finding.at.column,
                     MessageOf(finding));
}

void CheckHead(const std::string& name, size_t size, const std::string& head, DiagnosticList& out) {
  // Settled before head is read, because the code below indexes two bytes of it and so needs a
  // file of at least two.
  if (size < 2) {
    out.push_back(
        MakeFinding(rules::kByteOrderMark, name, 1, 1,
                    "file of " + CountOf(size, "byte", "bytes") + " has no byte-order mark"));
    return;
  }
  if (head.compare(0, kUtf16LeMark.size(), kUtf16LeMark) == 0)
    return;
  std::string shown;
  for (size_t i = 0; i < 2; ++i) {
    unsigned char byte = static_cast<unsigned char>(head[i]);
    if (i > 0)
      shown += ' ';
    shown += ShowByte(byte);
  }
  out.push_back(MakeFinding(
      rules::kByteOrderMark, name, 1, 1,
      "first two bytes " + shown + " are not the byte-order mark FF FE; they are skipped"));
}

// The place right after the last unit of the text, from the place `at` of `cursor` on.
SourcePosition EndOfText(const char16_t* cursor, const char16_t* end, SourcePosition at) {
  // Only a line feed starts a new line; a carriage return counts as a column. From 3:1, the units
  // a, CR, LF, b lead to 3:2, 3:3, 4:1 and 4:2. An empty range returns `at` unchanged.
  for (; cursor != end; ++cursor) {
    if (*cursor == u'\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  return at;
}

// Identifier lines after the end line, on line `line`: the parse never reads them.
void CheckAfterEndLine(const char16_t* cursor, const char16_t* end, size_t line,
                       const std::string& name, DiagnosticList& out) {
  std::u16string file_line;
  size_t count = 0;
  Diagnostic first = MakeFinding(rules::kAfterEndLine, name, 0, 0, "");
  while (ReadLine(cursor, end, file_line)) {
    // Counted before the line is examined, since `line` comes in as the number of the end line
    // itself. With the end line at 10, a mark at index 2 of the third line after it is reported at
    // 13:3.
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

void CheckSource(const std::string& name, size_t size, const std::string& head, TextBlock text,
                 CheckedSource& source, DiagnosticList& out) {
  source = CheckedSource();
  source.name = name;
  // A separate list keeps the sort below to this file's findings, so what `out` already holds
  // stays in its place.
  DiagnosticList found;
  CheckHead(name, size, head, found);

  ParsedSource parsed;
  ParseSource(std::move(text), parsed, ParseDetail::kCheck);
  // Both pointers refer into the block that parsed.entries owns, so they are used only before that
  // member is moved from below.
  const char16_t* rest = parsed.entries.block.data() + parsed.restOffset;
  const char16_t* end = parsed.entries.block.data() + parsed.textUnits;
  const SourcePosition endOfText = EndOfText(rest, end, PositionOf(parsed.restAt));
  // The mark takes two bytes and each unit two more: a file of 7 bytes leaves 5, which is two
  // units and one byte over.
  if (size > 2 && (size - 2) % 2 != 0)
    found.push_back(MakeFinding(rules::kOddByteCount, name, endOfText.line, endOfText.column,
                                "odd number of bytes: the last byte is ignored"));
  for (const Finding& finding : parsed.findings)
    found.push_back(DiagnosticOf(name, finding));
  if (parsed.endLineFound) {
    source.end = SourcePosition{parsed.end.line, 1};
    CheckAfterEndLine(rest, end, parsed.end.line, name, found);
  } else {
    source.end = endOfText;
  }
  source.positions.reserve(parsed.positions.size());
  for (const TextPosition& at : parsed.positions)
    source.positions.push_back(PositionOf(at));
  // CheckIdentifiers works on `source`, so its positions and entries must both be in place before
  // that call.
  source.entries = std::move(parsed.entries);
  CheckIdentifiers(source, found);
  SortByPosition(found);
  out.insert(out.end(), found.begin(), found.end());
}
