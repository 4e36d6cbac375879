// ViewSource: the parser's line reader, identifier mark and escapes, with
// the raw extent of every line kept.
#include "interchange/source_view.h"

#include <cstring>

#include "source/parse.h"
#include "source/parse_walk.h"

namespace {

// The parse's findings are checkstrings' business; the view takes the text as it is.
struct Silent {
  void Line(const char16_t*, const char16_t*) {}
  void IdentifierLine(size_t) {}
  void WideIdentifierUnit(size_t, char16_t) {}
  void UnknownEscape(size_t, const char16_t*, size_t) {}
  void MissingEndLine() {}
};

// Reads the line at `cursor` into `content` (up to its first zero unit) and
// notes its extent. False at the end of the text.
bool TakeLine(SourceView& view, const char16_t*& cursor, const char16_t* end,
              std::u16string& content) {
  const char16_t* start = cursor;
  if (!ReadLine(cursor, end, content))
    return false;
  SourceLine line;
  line.start = static_cast<size_t>(start - view.text.data());
  line.length = static_cast<size_t>(cursor - start);
  if (line.length > 0 && cursor[-1] == u'\n') {
    --line.length;
    line.end = LineEnd::kLf;
    if (line.length > 0 && cursor[-2] == u'\r') {
      --line.length;
      line.end = LineEnd::kCrLf;
    }
  }
  // The line end's carriage return is no part of the content, unless a zero
  // unit ended the content before it.
  if (line.end == LineEnd::kCrLf && content.size() == line.length + 1)
    content.pop_back();
  view.lines.push_back(line);
  return true;
}

}  // namespace

void ViewSource(std::string bytes, SourceView& view) {
  view = SourceView();
  view.bytes = std::move(bytes);
  const size_t textBytes = view.bytes.size() > 2 ? view.bytes.size() - 2 : 0;
  view.text.resize(textBytes / 2);
  if (!view.text.empty())
    std::memcpy(&view.text[0], view.bytes.data() + 2, view.text.size() * 2);

  Silent silent;
  const char16_t* cursor = view.text.data();
  const char16_t* end = cursor + view.text.size();
  std::u16string content;
  while (TakeLine(view, cursor, end, content)) {
    const size_t index = view.lines.size() - 1;
    if (!content.empty() && content[0] == u'$') {
      view.lines[index].kind = LineKind::kEnd;
      view.endLine = index;
      break;
    }
    const size_t mark = FindIdentifierMark(content);
    if (mark == std::u16string::npos)
      continue;
    view.lines[index].kind = LineKind::kIdentifier;
    Definition definition;
    definition.identifierLine = index;
    definition.valueLine = std::string::npos;
    definition.keyStart = mark + kIdentifierMarkLength;
    SetKey(content, definition.keyStart, definition.key, silent);
    if (TakeLine(view, cursor, end, definition.value)) {
      definition.valueLine = view.lines.size() - 1;
      view.lines[definition.valueLine].kind = LineKind::kValue;
      UnescapeLine(definition.value, silent);
    }
    view.definitions.push_back(std::move(definition));
  }
  while (TakeLine(view, cursor, end, content))
    view.lines.back().kind = LineKind::kUnread;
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

LineEnd FileLineEnd(const SourceView& view) {
  for (const SourceLine& line : view.lines)
    if (line.end != LineEnd::kNone)
      return line.end;
  return LineEnd::kCrLf;
}
