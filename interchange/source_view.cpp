// ViewSource: buildstrings' own parse of the text, with the raw extent of
// every line beside it.
#include "interchange/source_view.h"

#include <cstring>
#include <utility>

#include "base/byte_order.h"  // the text's units are copied from the bytes as they are
#include "base/whole_file.h"
#include "source/parse.h"
#include "source/source_file.h"

namespace {

// Every line of the text with its line end; a text that ends with a line
// feed has no empty line after it, as the parser sees it.
void SplitLines(SourceView& view) {
  const std::u16string& text = view.text;
  for (size_t start = 0; start < text.size();) {
    SourceLine line;
    line.start = start;
    size_t feed = text.find(u'\n', start);
    if (feed == std::u16string::npos) {
      line.length = text.size() - start;
      start = text.size();
    } else {
      line.length = feed - start;
      line.end = LineEnd::kLf;
      if (line.length > 0 && text[feed - 1] == u'\r') {
        --line.length;
        line.end = LineEnd::kCrLf;
      }
      start = feed + 1;
    }
    view.lines.push_back(line);
  }
}

bool HasZeroUnit(const SourceView& view, const SourceLine& line) {
  return std::u16string_view(view.text.data() + line.start, line.length).find(u'\0') !=
         std::u16string_view::npos;
}

// Whether the parse took the carriage return of the line's CR LF line end
// into its content: the line has one, no zero unit ends the content before
// it, and no backslash escapes it (`escapes`: value lines only).
bool KeepsLineEndCr(const SourceView& view, const SourceLine& line, bool escapes) {
  if (line.end != LineEnd::kCrLf || HasZeroUnit(view, line))
    return false;
  size_t backslashes = 0;
  while (escapes && backslashes < line.length &&
         view.text[line.start + line.length - 1 - backslashes] == u'\\')
    ++backslashes;
  return backslashes % 2 == 0;
}

}  // namespace

void ViewSource(const std::string& bytes, SourceView& view) {
  view = SourceView();
  view.head = bytes.substr(0, 2);
  const size_t textBytes = bytes.size() > 2 ? bytes.size() - 2 : 0;
  view.text.resize(textBytes / 2);
  if (!view.text.empty())
    std::memcpy(&view.text[0], bytes.data() + 2, view.text.size() * 2);
  if (textBytes % 2 == 1)
    view.oddByte = bytes.substr(bytes.size() - 1);
  SplitLines(view);

  TextBlock block;
  if (!SourceTextOfBytes(bytes, block))
    block.assign(1, 0);  // too long for a block: no definitions
  ParsedSource parsed;
  ParseSource(std::move(block), parsed, ParseDetail::kCheck);

  view.entries = std::move(parsed.entries);
  const EntryList& entries = view.entries;
  view.definitions.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Definition definition;
    definition.identifierLine = parsed.positions[i].line - 1;
    definition.keyStart = parsed.positions[i].column - 1 + kIdentifierMarkLength;
    definition.key = entries.Key(i);
    SourceLine& identifier = view.lines[definition.identifierLine];
    identifier.kind = LineKind::kIdentifier;
    if (KeepsLineEndCr(view, identifier, false) && !definition.key.empty())
      definition.key.remove_suffix(1);
    definition.valueLine = definition.identifierLine + 1;
    if (definition.valueLine < view.lines.size()) {
      SourceLine& value = view.lines[definition.valueLine];
      value.kind = LineKind::kValue;
      definition.value = entries.Value(i);
      if (KeepsLineEndCr(view, value, true) && !definition.value.empty())
        definition.value.remove_suffix(1);
    } else {
      definition.valueLine = std::string::npos;
    }
    view.definitions.push_back(std::move(definition));
  }
  if (parsed.endLineFound) {
    view.endLine = parsed.end.line - 1;
    view.lines[view.endLine].kind = LineKind::kEnd;
    for (size_t i = view.endLine + 1; i < view.lines.size(); ++i)
      view.lines[i].kind = LineKind::kUnread;
  }
}

WrongEncoding WrongEncodingOf(const SourceView& view) {
  // The units as the bytes they were read from (byte_order.h: a little-endian host).
  const std::string_view units(reinterpret_cast<const char*>(view.text.data()),
                               view.text.size() * sizeof(char16_t));
  return DetectWrongEncoding(view.head, units, view.entries.size());
}

std::string EncodingProblem(const SourceView& view) {
  const WrongEncoding encoding = WrongEncodingOf(view);
  if (encoding == WrongEncoding::kNone)
    return "";
  return std::string("it looks like ") + EncodingName(encoding) +
         " text, not UTF-16LE, and buildstrings does not read it either";
}

bool ReadSourceFile(const std::string& name, SourceView& view, bool& missing,
                    std::string& problem) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(name, bytes);
  missing = read.missing;
  if (!read) {
    problem = read.reason;
    return false;
  }
  ViewSource(bytes, view);
  problem = EncodingProblem(view);
  return problem.empty();
}

std::u16string_view LineContent(const SourceView& view, size_t index) {
  const SourceLine& line = view.lines[index];
  std::u16string_view content(view.text.data() + line.start, line.length);
  return content.substr(0, content.find(u'\0'));
}

namespace {

bool IsBlank(std::u16string_view content) {
  return content.find_first_not_of(u" \t") == std::u16string_view::npos;
}

}  // namespace

std::vector<std::u16string_view> CommentsAbove(const SourceView& view,
                                               const Definition& definition) {
  size_t first = definition.identifierLine;
  while (first > 0 && view.lines[first - 1].kind == LineKind::kOther &&
         !IsBlank(LineContent(view, first - 1)))
    --first;
  std::vector<std::u16string_view> comments;
  for (size_t i = first; i < definition.identifierLine; ++i)
    comments.push_back(LineContent(view, i));
  return comments;
}

DefinitionIndex IndexDefinitions(const SourceView& view) {
  DefinitionIndex index;
  index.reserve(view.definitions.size());
  for (size_t i = 0; i < view.definitions.size(); ++i)
    index.emplace(view.definitions[i].key, i);
  return index;
}

LineEnd FileLineEnd(const SourceView& view) {
  for (const SourceLine& line : view.lines)
    if (line.end != LineEnd::kNone)
      return line.end;
  return LineEnd::kCrLf;
}
