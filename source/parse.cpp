// The parse of a source file's text in place: lines found by a fast scan,
// keys narrowed to bytes and escapes resolved where they stand, findings
// noted with their positions; and buildstrings' console warnings for them.
#include "source/parse.h"

#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console.h"

namespace {

// The first unit from `from` on that is one of `a`, `b` and `c`, or `end`:
// eight units at a time where the processor can.
const char16_t* FindAnyOf(const char16_t* from, const char16_t* end, char16_t a, char16_t b,
                          char16_t c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  for (; end - from >= 8; from += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                                     _mm_cmpeq_epi16(v, vc));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0)
      return from + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  for (; from != end; ++from) {
    if (*from == a || *from == b || *from == c)
      return from;
  }
  return end;
}

// The first line feed or zero unit from `from` on, or `end`.
const char16_t* FindLineStop(const char16_t* from, const char16_t* end) {
  return FindAnyOf(from, end, u'\n', 0, 0);
}

// The first line feed from `from` on, or `end`.
const char16_t* FindLineFeed(const char16_t* from, const char16_t* end) {
  return FindAnyOf(from, end, u'\n', u'\n', u'\n');
}

// The first "STR_" in [from, to), or nullptr.
const char16_t* FindMark(const char16_t* from, const char16_t* to) {
  while (to - from >= 4) {
    const char16_t* s = FindAnyOf(from, to - 3, u'S', u'S', u'S');
    if (s == to - 3)
      return nullptr;
    if (s[1] == u'T' && s[2] == u'R' && s[3] == u'_')
      return s;
    from = s + 1;
  }
  return nullptr;
}

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

uint32_t ColumnOf(const char16_t* at, const char16_t* lineStart) {
  return static_cast<uint32_t>(at - lineStart) + 1;
}

void Note(std::vector<Finding>& findings, FindingKind kind, uint32_t line, uint32_t column,
          char16_t unit = 0) {
  Finding finding{kind, unit, TextPosition{line, column}, 0};
  findings.push_back(finding);
}

// Resolves the escapes of the `length` units at `units`, whose first
// backslash is at `first`, in place and returns the new length. Findings are
// noted at `line`, with columns counted from `lineStart`.
size_t ResolveEscapes(char16_t* units, size_t length, size_t first, const char16_t* lineStart,
                      uint32_t line, std::vector<Finding>& findings) {
  // Units before the first backslash stay where they are.
  if (first >= length)
    return length;
  size_t write = first;
  size_t read = write;
  while (read < length) {
    // The run up to the next backslash moves down as a whole.
    const char16_t* next = FindAnyOf(units + read, units + length, u'\\', u'\\', u'\\');
    const size_t run = static_cast<size_t>(next - (units + read));
    if (write != read)
      std::memmove(units + write, units + read, 2 * run);
    write += run;
    read += run;
    if (read == length)
      break;
    if (read + 1 == length) {  // a backslash that ends the line escapes nothing
      Note(findings, FindingKind::kBackslashAtLineEnd, line, ColumnOf(units + read, lineStart));
      break;
    }
    char16_t escape = units[read + 1];
    if (escape == u'\\')
      units[write++] = u'\\';
    else if (escape == u'n')
      units[write++] = u'\n';
    else if (escape == u'r')
      units[write++] = u'\r';
    else
      Note(findings, FindingKind::kUnknownEscape, line, ColumnOf(units + read, lineStart), escape);
    read += 2;
  }
  return write;
}

// One line of the text: its first unit, the end of its content (a zero unit,
// its line feed or the end of the text), the first unit of the next line and,
// for a value line, its first backslash (else `stop`).
struct TextLine {
  char16_t* start;
  char16_t* stop;
  char16_t* next;
  char16_t* backslash;
};

enum LineEnd { kNoLineEnd, kLf, kCrLf };

struct Parser {
  char16_t* text;
  char16_t* end;  // the closing zero unit
  ParsedSource& out;
  bool check;
  char16_t* cursor;
  uint32_t line = 0;
  bool lastHadLineFeed = true;
  LineEnd firstLineEnd = kNoLineEnd;
  uint32_t firstLineEndLine = 0;
  bool mixedNoted = false;
};

void NoteLineEnd(Parser& p, const TextLine& current) {
  if (current.next == current.start || current.next[-1] != u'\n' || p.mixedNoted)
    return;
  const bool crlf = current.next - current.start >= 2 && current.next[-2] == u'\r';
  const LineEnd lineEnd = crlf ? kCrLf : kLf;
  if (p.firstLineEnd == kNoLineEnd) {
    p.firstLineEnd = lineEnd;
    p.firstLineEndLine = p.line;
  } else if (lineEnd != p.firstLineEnd) {
    p.mixedNoted = true;
    const uint32_t column = ColumnOf(current.next - (crlf ? 2 : 1), current.start);
    Finding finding{FindingKind::kMixedLineEnds, crlf ? u'\r' : u'\n',
                    TextPosition{p.line, column}, p.firstLineEndLine};
    p.out.findings.push_back(finding);
  }
}

// Takes the next line; false at the end of the text. For a value line the
// scan that finds its end also finds its first backslash.
bool NextLine(Parser& p, TextLine& current, bool value) {
  if (p.cursor == p.end)
    return false;
  current.start = p.cursor;
  const char16_t* stop = FindAnyOf(p.cursor, p.end, u'\n', 0, value ? u'\\' : 0);
  current.backslash = const_cast<char16_t*>(stop);
  if (stop != p.end && *stop == u'\\')
    stop = FindLineStop(stop, p.end);
  current.stop = const_cast<char16_t*>(stop);
  char16_t* lineFeed = current.stop;
  if (lineFeed != p.end && *lineFeed == 0)
    lineFeed = const_cast<char16_t*>(FindLineFeed(lineFeed, p.end));
  p.lastHadLineFeed = lineFeed != p.end;
  current.next = p.lastHadLineFeed ? lineFeed + 1 : p.end;
  p.cursor = current.next;
  ++p.line;
  if (p.check) {
    NoteLineEnd(p, current);
    if (current.stop != p.end && *current.stop == 0)
      Note(p.out.findings, FindingKind::kZeroUnit, p.line, ColumnOf(current.stop, current.start));
  }
  return true;
}

// The layout findings of an identifier line whose STR_ stands at `mark`.
void NoteIdentifierLayout(Parser& p, const TextLine& current, const char16_t* mark) {
  for (const char16_t* at = current.start; at != mark; ++at) {
    if (!IsBlank(*at)) {
      Note(p.out.findings, FindingKind::kTextBeforeMark, p.line, 1);
      break;
    }
  }
  const char16_t* identifier = mark + kIdentifierMarkLength;
  const char16_t* last = current.stop;
  if (last != identifier && last[-1] == u'\r')
    --last;
  const char16_t* blanks = last;
  while (blanks != identifier && IsBlank(blanks[-1]))
    --blanks;
  if (blanks != last)
    Note(p.out.findings, FindingKind::kTrailingBlanks, p.line, ColumnOf(blanks, current.start));
}

// Narrows the identifier's units in [from, to) to bytes where they stand,
// ended by a zero byte, and returns their number. Byte i lands in unit i / 2,
// which has been read by then.
uint32_t NarrowKey(Parser& p, char16_t* from, char16_t* to, const char16_t* lineStart) {
  const size_t length = static_cast<size_t>(to - from);
  char* bytes = reinterpret_cast<char*>(from);
  size_t i = 0;
#if defined(__SSE2__)
  // Eight units at a time while all of them have a byte of their own: the
  // eight bytes written end before the units still to be read.
  const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= length; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, highByte), zero)) != 0xFFFF)
      break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(v, v));
  }
#endif
  for (; i < length; ++i) {
    char16_t unit = from[i];
    if (unit > 0xFF) {
      Note(p.out.findings, FindingKind::kWideIdentifierUnit, p.line, ColumnOf(from + i, lineStart),
           unit);
      unit = u'?';
    }
    bytes[i] = static_cast<char>(unit);
  }
  bytes[length] = 0;
  return static_cast<uint32_t>(length);
}

uint32_t ByteOffset(const Parser& p, const char16_t* at) {
  return static_cast<uint32_t>(2 * (at - p.text));
}

// The place right after the line last read, which starts at `lastStart`.
TextPosition AfterLastLine(const Parser& p, const char16_t* lastStart) {
  if (p.lastHadLineFeed)
    return TextPosition{p.line + 1, 1};
  return TextPosition{p.line, ColumnOf(p.end, lastStart)};
}

void Walk(Parser& p) {
  TextLine current{p.text, p.text, p.text, p.text};
  while (NextLine(p, current, false)) {
    if (current.stop != current.start && *current.start == u'$') {
      p.out.endLineFound = true;
      p.out.end = TextPosition{p.line, 1};
      p.out.restOffset = static_cast<size_t>(p.cursor - p.text);
      p.out.restAt = AfterLastLine(p, current.start);
      return;
    }
    char16_t* mark = const_cast<char16_t*>(FindMark(current.start, current.stop));
    if (!mark)
      continue;
    if (p.check) {
      p.out.positions.push_back(TextPosition{p.line, ColumnOf(mark, current.start)});
      NoteIdentifierLayout(p, current, mark);
    }
    Entry entry;
    char16_t* key = mark + kIdentifierMarkLength;
    entry.keyOffset = ByteOffset(p, key);
    entry.keyLength = NarrowKey(p, key, current.stop, current.start);
    // The line after an identifier line is its value, whatever it holds; at
    // the end of the text the value stays empty (the closing zero unit).
    const uint32_t identifierLine = p.line;
    const uint32_t markColumn = ColumnOf(mark, current.start);
    if (!NextLine(p, current, true)) {
      entry.valueOffset = ByteOffset(p, p.end);
      p.out.entries.entries.push_back(entry);
      if (p.check)
        Note(p.out.findings, FindingKind::kMissingValueLine, identifierLine, markColumn);
      break;
    }
    size_t length =
        ResolveEscapes(current.start, size_t(current.stop - current.start),
                       size_t(current.backslash - current.start), current.start, p.line,
                       p.out.findings);
    current.start[length] = 0;
    entry.valueOffset = ByteOffset(p, current.start);
    entry.valueLength = static_cast<uint32_t>(length);
    p.out.entries.entries.push_back(entry);
  }
  p.out.end = AfterLastLine(p, current.start);
  p.out.restOffset = p.out.textUnits;
  p.out.restAt = p.out.end;
  Note(p.out.findings, FindingKind::kMissingEndLine, p.out.end.line, p.out.end.column);
}

void Warn(const char* text) {
  ConsoleWrite(text);
}

}  // namespace

void ParseSource(TextBlock&& text, ParsedSource& parsed, ParseDetail detail) {
  parsed = ParsedSource();
  if (text.empty())
    text.push_back(0);
  parsed.textUnits = text.size() - 1;
  parsed.entries.block = std::move(text);
  char16_t* begin = parsed.entries.block.data();
  Parser p{begin, begin + parsed.textUnits, parsed, detail == ParseDetail::kCheck, begin};
  Walk(p);
}

void PrintFindings(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    switch (finding.kind) {
      case FindingKind::kUnknownEscape:
        ConsoleWriteWide(u"Unknown escape character '");
        ConsoleWriteWide(&finding.unit, 1);
        ConsoleWriteWide(u"' - ignoring\r\n.");
        break;
      case FindingKind::kBackslashAtLineEnd:
        ConsoleWriteWide(u"Unknown escape character '' - ignoring\r\n.");
        break;
      case FindingKind::kWideIdentifierUnit: {
        char line[64];
        std::snprintf(line, sizeof line, "Identifier character U+%04X written as '?'\r\n",
                      static_cast<unsigned>(finding.unit));
        Warn(line);
        break;
      }
      case FindingKind::kMissingEndLine:
        Warn("Missing end line - stopping at end of file\r\n");
        break;
      default:
        break;
    }
  }
}

bool ReadLine(const char16_t*& cursor, const char16_t* end, std::u16string& file_line) {
  if (cursor == end)
    return false;
  const char16_t* stop = FindLineStop(cursor, end);
  file_line.assign(cursor, stop);
  if (stop != end && *stop != u'\n')
    stop = FindLineFeed(stop, end);
  cursor = stop == end ? end : stop + 1;
  return true;
}

