// Fuzz target: the parser on the bytes of any source file. It must return,
// read nothing outside the text, give the entries and findings of a plain
// line-by-line reading of the rules, with both levels of detail, and leave
// the text after the end line as it was, and the same when the text is cut
// into pieces that are parsed apart; and the wrong-encoding test never takes
// a file with entries or with the mark FF FE for one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "source/encoding.h"
#include "source/parse.h"

namespace {

struct Reading {
  std::vector<std::pair<std::string, std::u16string>> entries;
  std::vector<std::pair<FindingKind, char16_t>> findings;  // those buildstrings reports
  size_t rest = 0;
};

// The line at `at`: its content up to a zero unit or its line feed; `at`
// moves past the line feed.
std::u16string TakeLine(const std::u16string& text, size_t& at) {
  size_t lineFeed = text.find(u'\n', at);
  size_t next = lineFeed == std::u16string::npos ? text.size() : lineFeed + 1;
  std::u16string line = text.substr(at, (lineFeed == std::u16string::npos ? text.size() : lineFeed) - at);
  at = next;
  size_t zero = line.find(u'\0');
  return zero == std::u16string::npos ? line : line.substr(0, zero);
}

// The rules read one line at a time, one string per step.
Reading ReadPlainly(const std::u16string& text) {
  Reading out;
  size_t at = 0;
  for (;;) {
    if (at == text.size()) {
      out.findings.emplace_back(FindingKind::kMissingEndLine, 0);
      out.rest = at;
      return out;
    }
    std::u16string line = TakeLine(text, at);
    if (!line.empty() && line[0] == u'$') {
      out.rest = at;
      return out;
    }
    size_t mark = line.find(u"STR_");
    if (mark == std::u16string::npos)
      continue;
    std::string key;
    for (char16_t unit : line.substr(mark + 4)) {
      if (unit > 0xFF) {
        out.findings.emplace_back(FindingKind::kWideIdentifierUnit, unit);
        unit = u'?';
      }
      key += static_cast<char>(unit);
    }
    if (at == text.size()) {
      out.entries.emplace_back(key, u"");
      out.findings.emplace_back(FindingKind::kMissingEndLine, 0);
      out.rest = at;
      return out;
    }
    std::u16string raw = TakeLine(text, at);
    std::u16string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != u'\\') {
        value += raw[i];
      } else if (i + 1 == raw.size()) {
        out.findings.emplace_back(FindingKind::kBackslashAtLineEnd, 0);
      } else {
        char16_t escape = raw[++i];
        if (escape == u'\\')
          value += u'\\';
        else if (escape == u'n')
          value += u'\n';
        else if (escape == u'r')
          value += u'\r';
        else
          out.findings.emplace_back(FindingKind::kUnknownEscape, escape);
      }
    }
    out.entries.emplace_back(key, value);
  }
}

bool Reported(FindingKind kind) {
  return kind == FindingKind::kUnknownEscape || kind == FindingKind::kBackslashAtLineEnd ||
         kind == FindingKind::kWideIdentifierUnit || kind == FindingKind::kMissingEndLine;
}

void CheckParse(const TextBlock& loaded, const std::u16string& text, const Reading& plain,
                ParseDetail detail) {
  TextBlock block = loaded;  // a copy of exactly the block's size
  ParsedSource parsed;
  ParseSource(std::move(block), parsed, detail);
  const EntryList& list = parsed.entries;
  Check(parsed.textUnits == text.size(), "the text's length");
  Check(list.size() == plain.entries.size(), "as many entries as a plain reading");
  const size_t blockBytes = 2 * list.block.size();
  const char* bytes = reinterpret_cast<const char*>(list.block.data());
  for (size_t i = 0; i < list.size(); ++i) {
    const Entry& entry = list.entries[i];
    Check(uint64_t(entry.keyOffset) + entry.keyLength < blockBytes &&
              bytes[entry.keyOffset + entry.keyLength] == 0,
          "a key lies in the block, its zero byte after it");
    Check(entry.valueOffset % 2 == 0 &&
              uint64_t(entry.valueOffset) + 2 * uint64_t(entry.valueLength) + 2 <= blockBytes &&
              list.block[entry.valueOffset / 2 + entry.valueLength] == 0,
          "a value lies in the block, its zero unit after it");
    Check(list.Key(i) == plain.entries[i].first, "the key of a plain reading");
    Check(list.Value(i) == plain.entries[i].second, "the value of a plain reading");
  }
  std::vector<std::pair<FindingKind, char16_t>> reported;
  for (const Finding& finding : parsed.findings) {
    Check(finding.at.line >= 1 && finding.at.column >= 1, "positions count from 1");
    if (Reported(finding.kind))
      reported.emplace_back(finding.kind, finding.unit);
    else
      Check(detail == ParseDetail::kCheck, "layout findings only when asked for");
  }
  Check(reported == plain.findings, "the findings of a plain reading");
  Check(parsed.endLineFound == (plain.findings.empty() ||
                                plain.findings.back().first != FindingKind::kMissingEndLine),
        "an end line exactly when none is missing");
  Check(parsed.restOffset == plain.rest, "the unread text starts after the end line");
  Check(std::memcmp(list.block.data() + parsed.restOffset, text.data() + parsed.restOffset,
                    2 * (text.size() - parsed.restOffset)) == 0,
        "the unread text is as it was");
  if (detail == ParseDetail::kCheck) {
    Check(parsed.positions.size() == list.size(), "one position per entry");
    for (size_t i = 1; i < parsed.positions.size(); ++i)
      Check(parsed.positions[i].line > parsed.positions[i - 1].line,
            "identifier lines in file order");
  } else {
    Check(parsed.positions.empty(), "positions only when asked for");
  }
}

bool SameEntry(const Entry& a, const Entry& b) {
  return a.keyOffset == b.keyOffset && a.keyLength == b.keyLength &&
         a.valueOffset == b.valueOffset && a.valueLength == b.valueLength;
}

bool SameFinding(const Finding& a, const Finding& b) {
  return a.kind == b.kind && a.unit == b.unit && a.at.line == b.at.line &&
         a.at.column == b.at.column && a.otherLine == b.otherLine;
}

bool SamePosition(const TextPosition& a, const TextPosition& b) {
  return a.line == b.line && a.column == b.column;
}

// The parse in pieces of `pieceUnits` units gives exactly what the parse in
// one piece gives, the block's every unit included.
void CheckPieces(const TextBlock& loaded, size_t pieceUnits) {
  ParsedSource whole;
  ParsedSource pieces;
  ParseSourceInPieces(TextBlock(loaded), whole, loaded.size());
  ParseSourceInPieces(TextBlock(loaded), pieces, pieceUnits);
  const std::vector<Entry>& a = whole.entries.entries;
  const std::vector<Entry>& b = pieces.entries.entries;
  Check(std::equal(a.begin(), a.end(), b.begin(), b.end(), SameEntry), "pieces: the same entries");
  Check(std::equal(whole.findings.begin(), whole.findings.end(), pieces.findings.begin(),
                   pieces.findings.end(), SameFinding),
        "pieces: the same findings");
  Check(whole.entries.block == pieces.entries.block, "pieces: the same block");
  Check(whole.endLineFound == pieces.endLineFound && SamePosition(whole.end, pieces.end) &&
            whole.restOffset == pieces.restOffset && SamePosition(whole.restAt, pieces.restAt),
        "pieces: the same end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietConsole();
  const TextBlock loaded = TextFromBytes(data, size);
  const std::u16string text(loaded.begin(), loaded.end() - 1);
  const Reading plain = ReadPlainly(text);
  CheckParse(loaded, text, plain, ParseDetail::kConvert);
  CheckParse(loaded, text, plain, ParseDetail::kCheck);
  CheckPieces(loaded, 1 + (size > 0 ? data[size - 1] % 24 : 0));
  // The wrong-encoding test on the same bytes: no file with entries or with
  // the mark FF FE is ever taken for one.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view head = bytes.substr(0, 2);
  const std::string_view after = bytes.substr(head.size());
  Check(DetectWrongEncoding(head, after, 1) == WrongEncoding::kNone,
        "a file with entries is taken for the wrong encoding");
  if (head == "\xFF\xFE")
    Check(DetectWrongEncoding(head, after, 0) == WrongEncoding::kNone,
          "a file with the mark FF FE is taken for the wrong encoding");
  return 0;
}
