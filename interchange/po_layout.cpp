// LayOutPo: a scan of the tokens that gettext's lexer knows (comments,
// strings and keywords), which keeps their places and nothing else.
#include "interchange/po_layout.h"

#include <algorithm>
#include <cctype>

#include "base/hex_digit.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where the string whose first byte after the quote is at `start` ends (at
// its closing quote, or at the line end or the end of the text when it is
// not closed, which the library reports). A NUL escape inside it goes to
// `nul`, unless one was found before.
size_t StringEnd(std::string_view bytes, size_t start, size_t& nul) {
  size_t at = start;
  while (at < bytes.size() && bytes[at] != '"' && bytes[at] != '\n') {
    if (bytes[at] != '\\' || at + 1 >= bytes.size()) {
      ++at;
      continue;
    }
    const size_t escape = at;
    ++at;
    unsigned long value = 1;  // anything but zero: not a number escape
    if (bytes[at] >= '0' && bytes[at] <= '7') {
      value = 0;
      for (int digits = 0; digits < 3 && at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '7';
           ++digits)
        value = value * 8 + static_cast<unsigned long>(bytes[at++] - '0');
    } else if (bytes[at] == 'x' && at + 1 < bytes.size() && HexDigitValue(bytes[at + 1]) >= 0) {
      value = 0;
      for (++at; at < bytes.size() && HexDigitValue(bytes[at]) >= 0; ++at)
        value = (value * 16 + static_cast<unsigned long>(HexDigitValue(bytes[at]))) & 0xFFFF;
    } else {
      ++at;
    }
    if (value == 0 && escape < nul)
      nul = escape;
  }
  return at;
}

enum class Section { kNone, kContext, kId, kPlural, kString };

}  // namespace

void LayOutPo(std::string_view bytes, PoLayout& layout) {
  layout = PoLayout();
  layout.nulOffset = bytes.find('\0');
  size_t nulEscape = std::string::npos;
  Section section = Section::kNone;
  bool inHeader = false;
  std::string context, id;  // of the message being read
  bool hasContext = false;
  auto finish = [&] {
    if (!layout.messages.empty() && layout.messages.back().key.empty())
      layout.messages.back().key = (hasContext ? "1" + context : "0") + '\x04' + id;
  };
  for (size_t at = 0; at < bytes.size();) {
    const char c = bytes[at];
    if (IsBlank(c) || c == '\0') {
      ++at;
    } else if (c == '#') {
      // Comments, obsolete messages ("#~") and previous texts ("#|") alike.
      const size_t end = bytes.find('\n', at);
      at = end == std::string_view::npos ? bytes.size() : end + 1;
    } else if (c == '"') {
      const size_t start = at + 1;
      const size_t end = StringEnd(bytes, start, nulEscape);
      const std::string_view raw = bytes.substr(start, end - start);
      if (section == Section::kContext)
        context += raw;
      else if (section == Section::kId)
        id += raw;
      else if (section == Section::kString && inHeader)
        layout.headerStrings.push_back({start, raw});
      at = end < bytes.size() && bytes[end] == '"' ? end + 1 : end;
    } else if (IsWordCharacter(c)) {
      size_t end = at;
      while (end < bytes.size() && IsWordCharacter(bytes[end]))
        ++end;
      const std::string_view word = bytes.substr(at, end - at);
      if (word == "msgctxt" || (word == "msgid" && section != Section::kContext)) {
        finish();
        inHeader = false;
        layout.messages.push_back({at, {}});
        hasContext = word == "msgctxt";
        context.clear();
        id.clear();
      }
      if (word == "msgctxt") {
        section = Section::kContext;
      } else if (word == "msgid") {
        section = Section::kId;
      } else if (word == "msgid_plural") {
        section = Section::kPlural;
      } else if (word == "msgstr") {
        section = Section::kString;
        inHeader = layout.messages.size() == 1 && !hasContext && id.empty();
      }
      at = end;
    } else {
      ++at;  // msgstr's "[0]", or what the library reports
    }
  }
  finish();
  if (nulEscape < layout.nulOffset) {
    layout.nulOffset = nulEscape;
    layout.nulIsEscape = true;
  }
}

size_t HeaderFieldOffset(const PoLayout& layout, std::string_view name) {
  const std::string field = std::string(name) + ":";
  bool lineStart = true;  // the header's first string starts its first line
  for (const PoString& string : layout.headerStrings) {
    for (size_t at = 0; at < string.raw.size(); ++at) {
      if (lineStart && string.raw.compare(at, field.size(), field) == 0)
        return string.offset + at;
      lineStart = string.raw.compare(at, 2, "\\n") == 0;
      if (lineStart)
        ++at;
    }
  }
  return std::string::npos;
}

size_t MessageAt(const PoLayout& layout, size_t at) {
  const auto next = std::upper_bound(
      layout.messages.begin(), layout.messages.end(), at,
      [](size_t offset, const PoMessageStart& message) { return offset < message.offset; });
  return next == layout.messages.begin() ? std::string::npos
                                         : static_cast<size_t>(next - layout.messages.begin()) - 1;
}
