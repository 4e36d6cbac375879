// FindXmlFault: two passes over the text. The first looks at its
// characters, sixteen bytes at a time where it can; the second at its
// markup (tags and their quoted values, comments, CDATA sections, processing
// instructions, the document type).
#include "interchange/xml_strict.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/diagnostic.h"
#include "base/key_fold.h"
#include "source/utf8.h"

namespace {

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ---- Characters ----

// The length of the UTF-8 character that starts with the byte at `at` (not
// ASCII), when it is one that XML allows; 0, with the reason, when not.
size_t CharacterLength(std::string_view text, size_t at, std::string& reason) {
  // The common sequences first: two bytes from C2 on, and three from E1 to
  // EC, are always characters that XML allows.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  auto continues = [&](size_t next) {
    return next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80;
  };
  if (lead >= 0xC2 && lead <= 0xDF && continues(at + 1))
    return 2;
  if (lead >= 0xE1 && lead <= 0xEC && continues(at + 1) && continues(at + 2))
    return 3;
  size_t end = at;
  char32_t c;
  if (!DecodeUtf8(text, end, c)) {
    reason = "not UTF-8 text";
    return 0;
  }
  if (!IsXmlCharacter(c)) {
    reason = ShowUnit(static_cast<char16_t>(c)) + " is not allowed in XML";
    return 0;
  }
  return end - at;
}

// The index of the lowest set bit of `bits`, which is not 0.
unsigned LowestBit(unsigned bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctz(bits));
#else
  unsigned index = 0;
  while (!(bits & (1u << index)))
    ++index;
  return index;
#endif
}

bool IsNonXmlControl(unsigned char byte) {
  return byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D;
}

// The first character of `text` that XML does not allow, or the first
// bytes that are no UTF-8, with the reason; npos when there is none.
// Where the processor has SSE2 (every x86-64 one), sixteen bytes at a time:
// a block of ASCII is passed at once, and in the others only the bytes from
// 80 on are looked at.
size_t FindNonXmlCharacter(std::string_view text, std::string& reason) {
  const size_t size = text.size();
  size_t at = 0;
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i tab = _mm_set1_epi8(0x09);
  const __m128i lineFeed = _mm_set1_epi8(0x0A);
  const __m128i carriageReturn = _mm_set1_epi8(0x0D);
  while (size - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    // Below 20 as signed bytes: the controls, and everything from 80 on.
    const __m128i below = _mm_cmplt_epi8(bytes, space);
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, tab),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed),
                                                    _mm_cmpeq_epi8(bytes, carriageReturn)));
    const unsigned controls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(blank, below))) & ~high;
    if (controls != 0)
      break;  // the bytes one by one from here, to the first fault
    size_t next = at;  // up to here the bytes are taken
    for (unsigned bits = high; bits != 0; bits &= bits - 1) {
      const size_t position = at + LowestBit(bits);
      if (position < next)
        continue;  // part of the character before
      const size_t length = CharacterLength(text, position, reason);
      if (length == 0)
        return position;
      next = position + length;
    }
    at = std::max(at + 16, next);
  }
#endif
  while (at < size) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (IsNonXmlControl(byte)) {
        reason = ShowUnit(byte) + " is not allowed in XML";
        return at;
      }
      ++at;
      continue;
    }
    const size_t length = CharacterLength(text, at, reason);
    if (length == 0)
      return at;
    at += length;
  }
  return std::string_view::npos;
}

// ---- Markup ----

// The bytes in a stretch of text or of an attribute value that ask for a
// closer look: two of them, '&' and ']' or '<'.
struct LookFor {
  char a, b;
  bool of[256];
  LookFor(char first, char second) : a(first), b(second), of() {
    of[static_cast<unsigned char>(a)] = of[static_cast<unsigned char>(b)] = true;
  }
};

const LookFor kInText('&', ']');
const LookFor kInValue('&', '<');

// True when [from, to) holds a byte of `look`: sixteen bytes at a time where
// the processor has SSE2 (every x86-64 one), byte by byte elsewhere.
bool Holds(const char* from, const char* to, const LookFor& look) {
#ifdef __SSE2__
  if (to - from >= 16) {
    const __m128i a = _mm_set1_epi8(look.a);
    const __m128i b = _mm_set1_epi8(look.b);
    for (; to - from >= 16; from += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b))) != 0)
        return true;
    }
  }
#endif
  for (; from < to; ++from)
    if (look.of[static_cast<unsigned char>(*from)])
      return true;
  return false;
}

// The bytes that end a name in a tag.
struct NameStops {
  bool of[256];
  NameStops() : of() {
    for (unsigned char c : std::string_view(" \t\n\r=/>"))
      of[c] = true;
  }
};

const NameStops kNameStops;

struct Scan {
  std::string_view text;
  XmlFault fault;
  int depth = 0;  // elements open
  bool rootSeen = false;

  bool Fail(size_t at, std::string reason) {
    fault.at = at;
    fault.reason = std::move(reason);
    return false;
  }

  // The reference that starts at the '&' at `at`; `at` moves past it.
  bool TakeReference(size_t& at) {
    size_t end = at + 1;
    while (end < text.size() && end - at <= 32 && text[end] != ';' && !IsXmlSpace(text[end]) &&
           text[end] != '&' && text[end] != '<' && text[end] != '>' && text[end] != '"' &&
           text[end] != '\'')
      ++end;
    if (end >= text.size() || text[end] != ';' || end == at + 1)
      return Fail(at, "'&' starts no reference (&amp; stands for the character)");
    const std::string_view name = text.substr(at + 1, end - at - 1);
    const std::string reference(text.substr(at, end - at + 1));
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      bool valid = !digits.empty() && digits.size() <= 8;
      char32_t c = 0;
      for (char digit : digits) {
        const int value = digit >= '0' && digit <= '9'              ? digit - '0'
                          : hex && digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                          : hex && digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                                 : -1;
        valid = valid && value >= 0;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(value < 0 ? 0 : value);
      }
      if (!valid || !IsXmlCharacter(c))
        return Fail(at, reference + " names no XML character");
    } else if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot") {
      return Fail(at, "the entity " + reference +
                          " is not defined (XML has &lt; &gt; &amp; &apos; &quot;)");
    }
    at = end + 1;
    return true;
  }

  // The text of an element from `at` up to `stop`: its references, and no "]]>".
  bool TakeText(size_t at, size_t stop) {
    while (at < stop) {
      const char c = text[at];
      if (c == '&') {
        if (!TakeReference(at))
          return false;
        continue;
      }
      if (c == ']' && text.compare(at, 3, "]]>") == 0)
        return Fail(at, "']]>' outside a CDATA section");
      ++at;
    }
    return true;
  }

  // A construct whose text runs from `from` up to `close`: `at` after it
  // (or at the end of the text without `close`, which pugixml reports).
  void TakeConstruct(size_t& at, size_t from, const char* close) {
    const size_t end = text.find(close, from);
    at = end == std::string_view::npos ? text.size() : end + std::strlen(close);
  }

  bool TakeComment(size_t& at) {
    // The first "--" must be the end's: "-->".
    const size_t dashes = text.find("--", at + 4);
    if (dashes != std::string_view::npos && text.compare(dashes, 3, "-->") != 0)
      return Fail(dashes, "'--' inside a comment");
    TakeConstruct(at, at + 4, "-->");
    return true;
  }

  bool TakeInstruction(size_t& at) {
    size_t name = at + 2;
    while (name < text.size() && !IsXmlSpace(text[name]) && text[name] != '?')
      ++name;
    if (FoldKey(text.substr(at + 2, name - at - 2)) == "xml" && at != 0)
      return Fail(at, "an XML declaration that is not at the start");
    TakeConstruct(at, at + 2, "?>");
    return true;
  }

  bool TakeDocumentType(size_t& at) {
    int brackets = 0;
    size_t end = at + 2;
    for (; end < text.size(); ++end) {
      const char c = text[end];
      brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
      if (c == '>' && brackets <= 0)
        break;
    }
    const size_t entity = text.substr(at, end - at).find("<!ENTITY");
    if (entity != std::string_view::npos) {
      Fail(at + entity, "a document type that declares entities, which translation files do not use");
      fault.malformed = false;
      return false;
    }
    at = end + 1;
    return true;
  }

  // The end of the name that starts at `at`: the first space, '=', '/' or '>'.
  size_t NameEnd(size_t at) const {
    while (at < text.size() && !kNameStops.of[static_cast<unsigned char>(text[at])])
      ++at;
    return at;
  }

  size_t SpaceEnd(size_t at) const {
    while (at < text.size() && IsXmlSpace(text[at]))
      ++at;
    return at;
  }

  // The quoted attribute value whose quote is at `at`: its references
  // checked, no '<' in it; `at` after the closing quote (or at the end).
  bool TakeValue(size_t& at) {
    const size_t start = at + 1;
    const char* close =
        static_cast<const char*>(std::memchr(text.data() + start, text[at], text.size() - start));
    const size_t stop = close ? static_cast<size_t>(close - text.data()) : text.size();
    at = stop + (close != nullptr);
    if (!Holds(text.data() + start, text.data() + stop, kInValue))
      return true;
    for (size_t in = start; in < stop;) {
      if (text[in] == '<')
        return Fail(in, "'<' in an attribute value");
      if (text[in] != '&') {
        ++in;
      } else if (!TakeReference(in)) {
        return false;
      }
    }
    return true;
  }

  // A start tag: its attributes (each once, their values checked), and
  // the element's depth.
  bool TakeStartTag(size_t& at) {
    const size_t end = NameEnd(at + 1);
    if (depth == 0 && rootSeen)
      return Fail(at, "a second root element <" + std::string(text.substr(at + 1, end - at - 1)) + ">");
    // The names so far, to find one given twice; tags have few.
    const char* nameStarts[16];
    size_t nameSizes[16];
    size_t count = 0;
    std::vector<std::string_view> more;
    at = end;
    for (;;) {
      at = SpaceEnd(at);
      if (at >= text.size())
        return true;
      if (text[at] == '>' || (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '>')) {
        rootSeen = true;
        depth += text[at] == '>';
        at += text[at] == '>' ? 1 : 2;
        return true;
      }
      const size_t nameStart = at;
      at = NameEnd(at);
      const std::string_view name = text.substr(nameStart, at - nameStart);
      bool repeated = false;
      for (size_t i = 0; i < count && !repeated; ++i)
        repeated = nameSizes[i] == name.size() && std::memcmp(nameStarts[i], name.data(), name.size()) == 0;
      repeated = repeated || std::find(more.begin(), more.end(), name) != more.end();
      if (repeated)
        return Fail(nameStart, "attribute '" + std::string(name) + "' given twice");
      if (count < 16) {
        nameStarts[count] = name.data();
        nameSizes[count++] = name.size();
      } else {
        more.push_back(name);
      }
      at = SpaceEnd(at);
      if (at >= text.size() || text[at] != '=')
        return true;  // pugixml says what is wrong
      at = SpaceEnd(at + 1);
      if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
        return true;
      if (!TakeValue(at))
        return false;
    }
  }

  bool TakeMarkup(size_t& at) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (next != '!' && next != '?' && next != '/')
      return TakeStartTag(at);
    if (text.compare(at, 4, "<!--") == 0)
      return TakeComment(at);
    if (text.compare(at, 9, "<![CDATA[") == 0) {
      TakeConstruct(at, at + 9, "]]>");
      return true;
    }
    if (next == '?')
      return TakeInstruction(at);
    if (next == '!')
      return TakeDocumentType(at);
    // An end tag.
    const size_t end = text.find('>', at);
    depth -= depth > 0;
    at = end == std::string_view::npos ? text.size() : end + 1;
    return true;
  }

  bool Run() {
    for (size_t at = 0; at < text.size();) {
      // Most of a document is text inside elements: up to the next markup,
      // a glance at it is enough, unless it holds a '&' or a ']'.
      if (depth > 0) {
        const char* from = text.data() + at;
        const char* markup = static_cast<const char*>(std::memchr(from, '<', text.size() - at));
        const size_t stop = markup ? static_cast<size_t>(markup - text.data()) : text.size();
        if (Holds(from, text.data() + stop, kInText) && !TakeText(at, stop))
          return false;
        at = stop;
        if (at < text.size() && !TakeMarkup(at))
          return false;
        continue;
      }
      // At the top: white space and markup only.
      if (IsXmlSpace(text[at]))
        ++at;
      else if (text[at] != '<')
        return Fail(at, "text outside the root element");
      else if (!TakeMarkup(at))
        return false;
    }
    return true;
  }
};

}  // namespace

XmlFault FindXmlFault(std::string_view text) {
  XmlFault characters;
  characters.at = FindNonXmlCharacter(text, characters.reason);
  Scan scan{text, {}};
  // Only the markup before a character fault matters; past it, the text is
  // not what it was meant to be.
  scan.Run();
  return characters.at <= scan.fault.at ? characters : scan.fault;
}
