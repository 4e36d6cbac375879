// The parse of a source file's text in place: lines found by a fast scan,
// keys narrowed to bytes and escapes resolved where they stand, findings
// noted with their positions; and buildstrings' console warnings for them.
#include "source/parse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel.h"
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

// What the parse of one piece of the text gives: the parse of the whole text
// is one piece, or several that are put together in their order.
struct PieceResult {
  std::vector<Entry> entries;
  std::vector<TextPosition> positions;
  std::vector<Finding> findings;
  bool endLineFound = false;
  TextPosition end;
  size_t restOffset = 0;
  TextPosition restAt;
  uint32_t lines = 0;  // lines read
};

struct Parser {
  char16_t* text;  // the block's first unit: offsets count from here
  char16_t* end;   // the end of the piece: the text's closing zero unit in the last one
  bool last;       // the piece ends where the text does
  PieceResult& out;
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

// Takes the next line; false at the end of the piece. For a value line the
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

// Parses the lines of the piece at the cursor. A piece that is not the last
// one starts in identifier position and ends after a line that holds no
// STR_, so that no identifier line waits for its value in the next piece.
void Walk(Parser& p) {
  TextLine current{p.cursor, p.cursor, p.cursor, p.cursor};
  while (NextLine(p, current, false)) {
    if (current.stop != current.start && *current.start == u'$') {
      p.out.endLineFound = true;
      p.out.end = TextPosition{p.line, 1};
      p.out.restOffset = static_cast<size_t>(p.cursor - p.text);
      p.out.restAt = AfterLastLine(p, current.start);
      p.out.lines = p.line;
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
      p.out.entries.push_back(entry);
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
    p.out.entries.push_back(entry);
  }
  p.out.lines = p.line;
  if (!p.last)
    return;
  p.out.end = AfterLastLine(p, current.start);
  p.out.restOffset = static_cast<size_t>(p.end - p.text);
  p.out.restAt = p.out.end;
  Note(p.out.findings, FindingKind::kMissingEndLine, p.out.end.line, p.out.end.column);
}

// Parses the piece [from, to) of the text that starts at `text`.
void ParsePiece(char16_t* text, char16_t* from, char16_t* to, bool last, bool check,
                PieceResult& out) {
  // Room for an entry every 32 units, about twice what a source holds, so
  // that the list seldom grows: only the room it fills takes memory.
  out.entries.reserve(size_t(to - from) / 32 + 16);
  Parser p{text, to, last, out, check, from};
  Walk(p);
}

// Pieces of the text smaller than this are not worth a thread of their own.
const size_t kParsePieceUnits = size_t(1) << 17;

// Where the text may be cut for the parse: the start of a line after one
// that holds no STR_. Whatever position that line had, the next one is in
// identifier position, so the piece from there parses as the whole text
// would. Looks at a few lines after `from`, and gives nullptr when none of
// them will do; `searched` is where it stopped looking.
const char16_t* CutAfter(const char16_t* from, const char16_t* limit, const char16_t*& searched) {
  const int kLinesTried = 64;
  const char16_t* lineFeed = FindLineFeed(from, limit);
  for (int tried = 0; tried < kLinesTried && lineFeed != limit; ++tried) {
    const char16_t* start = lineFeed + 1;
    lineFeed = FindLineFeed(start, limit);
    if (lineFeed != limit && lineFeed + 1 != limit && !FindMark(start, lineFeed)) {
      searched = lineFeed + 1;
      return searched;
    }
  }
  searched = lineFeed;
  return nullptr;
}

// True when a line of [from, to), which starts a line, begins with "$": only
// in such a piece can the parse meet an end line.
bool HoldsDollarLine(const char16_t* from, const char16_t* to) {
  for (const char16_t* at = from; at != to; ++at) {
    at = FindAnyOf(at, to, u'$', u'$', u'$');
    if (at == to)
      return false;
    if (at == from || at[-1] == u'\n')
      return true;
  }
  return false;
}

// Moves the lines of a piece that follows `lines` lines of the text on by
// that many.
void ShiftLines(PieceResult& piece, uint32_t lines) {
  for (Finding& finding : piece.findings)
    finding.at.line += lines;
  for (TextPosition& position : piece.positions)
    position.line += lines;
  piece.end.line += lines;
  piece.restAt.line += lines;
}

// Puts the pieces, parsed up to the one that met the end line or the last
// one, `used` of them, together into `parsed` in their order; on several
// threads when the text is `large`.
void JoinPieces(std::vector<PieceResult>& pieces, size_t used, bool large, ParsedSource& parsed) {
  uint32_t lines = 0;
  size_t entryCount = 0;
  for (size_t k = 0; k < used; ++k) {
    ShiftLines(pieces[k], lines);
    lines += pieces[k].lines;
    entryCount += pieces[k].entries.size();
  }
  std::vector<Entry>& entries = parsed.entries.entries;
  if (used == 1) {
    entries = std::move(pieces[0].entries);
  } else {
    std::vector<size_t> at(used + 1, 0);
    for (size_t k = 0; k < used; ++k)
      at[k + 1] = at[k] + pieces[k].entries.size();
    entries.resize(entryCount);
    ParallelForIf(large, used, [&](size_t k) {
      std::copy(pieces[k].entries.begin(), pieces[k].entries.end(), entries.begin() + at[k]);
      std::vector<Entry>().swap(pieces[k].entries);
    });
  }
  for (size_t k = 0; k < used; ++k) {
    PieceResult& piece = pieces[k];
    parsed.findings.insert(parsed.findings.end(), piece.findings.begin(), piece.findings.end());
    parsed.positions.insert(parsed.positions.end(), piece.positions.begin(), piece.positions.end());
  }
  const PieceResult& closing = pieces[used - 1];
  parsed.endLineFound = closing.endLineFound;
  parsed.end = closing.end;
  parsed.restOffset = closing.restOffset;
  parsed.restAt = closing.restAt;
}

// The parse of the whole text in pieces of about `pieceUnits` units, as many
// at once as the cores take. The pieces up to the first one that holds a line
// beginning with "$" are parsed at once; when that line is no end line, the
// pieces up to the next such one follow, and so on. So no piece after the end
// line is parsed, and the text after it stays as it was loaded.
void ParseInPieces(char16_t* text, size_t units, size_t pieceUnits, bool check,
                   ParsedSource& parsed) {
  char16_t* end = text + units;
  std::vector<char16_t*> starts{text};
  pieceUnits = std::max<size_t>(pieceUnits, 1);
  const char16_t* searched = text;
  for (size_t target = pieceUnits; target < units; target += pieceUnits) {
    if (searched >= end)
      break;  // no line feed after the last cut: the rest is one piece
    const char16_t* from = std::max<const char16_t*>(text + target, searched);
    if (const char16_t* cut = CutAfter(from, end, searched))
      starts.push_back(const_cast<char16_t*>(cut));
    target = std::max(target, size_t(searched - text));
  }
  const size_t count = starts.size();
  starts.push_back(end);
  // Pieces are shared out over the cores when the text is large enough that
  // they pay for it; smaller pieces (of a test) go one after another.
  const bool large = units >= 2 * kParsePieceUnits;
  std::vector<char> dollar(count, 0);
  if (count > 1)
    ParallelForIf(large, count, [&](size_t k) { dollar[k] = HoldsDollarLine(starts[k], starts[k + 1]); });
  std::vector<PieceResult> pieces(count);
  size_t first = 0;
  size_t used = 0;
  while (used == 0) {
    size_t last = first;
    while (last + 1 < count && !dollar[last])
      ++last;
    ParallelForIf(large, last - first + 1, [&](size_t k) {
      ParsePiece(text, starts[first + k], starts[first + k + 1], first + k + 1 == count, check,
                 pieces[first + k]);
    });
    if (pieces[last].endLineFound || last + 1 == count)
      used = last + 1;
    first = last + 1;
  }
  JoinPieces(pieces, used, large, parsed);
}

void Warn(const char* text) {
  ConsoleWrite(text);
}

}  // namespace

namespace {

void ParseWhole(TextBlock&& text, ParsedSource& parsed, bool check, size_t pieceUnits) {
  parsed = ParsedSource();
  if (text.empty())
    text.push_back(0);
  parsed.textUnits = text.size() - 1;
  parsed.entries.block = std::move(text);
  ParseInPieces(parsed.entries.block.data(), parsed.textUnits, pieceUnits, check, parsed);
}

}  // namespace

void ParseSourceInPieces(TextBlock&& text, ParsedSource& parsed, size_t pieceUnits) {
  ParseWhole(std::move(text), parsed, false, pieceUnits);
}

void ParseSource(TextBlock&& text, ParsedSource& parsed, ParseDetail detail) {
  // The checker's parse notes what spans lines (the first line end, for
  // one): it reads the text as one piece.
  const size_t units = text.empty() ? 0 : text.size() - 1;
  const size_t width = ParallelWidth();
  size_t pieceUnits = units + 1;
  if (detail == ParseDetail::kConvert && units / width >= kParsePieceUnits)
    pieceUnits = units / width + 1;
  ParseWhole(std::move(text), parsed, detail == ParseDetail::kCheck, pieceUnits);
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

