// LoadXmlDocument: the encoding, the characters, pugixml's parse of the raw
// text, and the checks of what pugixml does not refuse; the decoding of the
// references in texts and attribute values.
#include "interchange/xml_document.h"

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/key_fold.h"
#include "interchange/charset.h"
#include "source/utf8.h"

namespace {

const std::string kMalformed = "malformed XML: ";

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ---- Encodings ----

enum class ByteForm { kEightBit, kUtf16Le, kUtf16Be };

// The form of the bytes by their mark or, without one, by a first '<' as
// 16-bit units; `mark` is the mark's length.
ByteForm FormOf(const std::string& bytes, size_t& mark) {
  mark = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    mark = 3;
    return ByteForm::kEightBit;
  }
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    mark = 2;
    return bytes[0] == '\xFF' ? ByteForm::kUtf16Le : ByteForm::kUtf16Be;
  }
  if (bytes.compare(0, 2, std::string("<\0", 2)) == 0)
    return ByteForm::kUtf16Le;
  if (bytes.compare(0, 2, std::string("\0<", 2)) == 0)
    return ByteForm::kUtf16Be;
  return ByteForm::kEightBit;
}

// The encoding that the declaration at the start of `text` names; "" for none.
std::string DeclaredEncoding(std::string_view text) {
  if (text.compare(0, 5, "<?xml") != 0 || text.size() < 6 || !IsXmlSpace(text[5]))
    return "";
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos)
    return "";
  at = declaration.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string_view::npos || declaration[at] != '=')
    return "";
  at = declaration.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
    return "";
  const size_t end = declaration.find(declaration[at], at + 1);
  return end == std::string_view::npos ? "" : std::string(declaration.substr(at + 1, end - at - 1));
}

// Line and column of unit `index` of UTF-16 text.
void UnitPlace(const std::u16string& units, size_t index, size_t& line, size_t& column) {
  line = 1;
  size_t start = 0;
  for (size_t at = 0; at < index; ++at) {
    if (units[at] == u'\n') {
      ++line;
      start = at + 1;
    }
  }
  column = index - start + 1;
}

bool DecodeUtf16(const std::string& path, const std::string& bytes, size_t mark, bool bigEndian,
                 std::string& text, DiagnosticList& out) {
  const size_t count = (bytes.size() - mark) / 2;
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data()) + mark + 2 * i;
    units[i] = bigEndian ? static_cast<char16_t>(at[0] << 8 | at[1]) : GetUint16(at);
  }
  Diagnostic diagnostic{path, 1, 1, Severity::kError, ""};
  const size_t lone = FindUnpairedSurrogate(units);
  if (lone != std::u16string::npos) {
    UnitPlace(units, lone, diagnostic.line, diagnostic.column);
    diagnostic.message = kMalformed + "an unpaired surrogate " + ShowUnit(units[lone]) +
                         " in UTF-16 text";
  } else if ((bytes.size() - mark) % 2 != 0) {
    UnitPlace(units, count, diagnostic.line, diagnostic.column);
    diagnostic.message = kMalformed + "UTF-16 text that ends inside a character";
  } else {
    text = Utf8OfUnits(units);
    return true;
  }
  out.push_back(diagnostic);
  return false;
}

// The document's text in UTF-8, without its mark.
bool DecodeDocument(const std::string& path, const std::string& bytes, std::string& text,
                    size_t& mark, bool& converted, DiagnosticList& out) {
  const ByteForm form = FormOf(bytes, mark);
  converted = true;
  if (form != ByteForm::kEightBit)
    return DecodeUtf16(path, bytes, mark, form == ByteForm::kUtf16Be, text, out);
  const std::string_view eightBit = std::string_view(bytes).substr(mark);
  const std::string encoding = DeclaredEncoding(eightBit);
  if (encoding.empty() || CharsetOfName(encoding) == Charset::kUtf8) {
    text.assign(eightBit);  // checked character by character afterwards
    converted = false;
    return true;
  }
  Diagnostic diagnostic{path, 1, 1, Severity::kError, ""};
  if (StartsWithFolded(encoding, "utf-16")) {
    diagnostic.message = kMalformed + "it declares " + encoding + " but is 8-bit text";
    out.push_back(diagnostic);
    return false;
  }
  size_t bad;
  if (ConvertToUtf8(encoding, eightBit, text, bad))
    return true;
  if (bad == std::string::npos) {
    diagnostic.message = "the document is in " + encoding + ", which is not known here";
  } else {
    LineIndex(eightBit).PositionOf(bad, diagnostic.line, diagnostic.column);
    diagnostic.message = kMalformed + "not " + encoding + " text, the encoding it declares";
  }
  out.push_back(diagnostic);
  return false;
}

// The first character of the UTF-8 text that XML does not allow (or the
// first bytes that are no UTF-8), with the reason; npos when there is none.
size_t FindNonXmlCharacter(std::string_view text, std::string& reason) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x80) {
      ++at;
      continue;
    }
    const size_t start = at;
    char32_t c;
    if (!DecodeUtf8(text, at, c)) {
      reason = "not UTF-8 text";
      return start;
    }
    if (!IsXmlCharacter(c)) {
      reason = ShowUnit(static_cast<char16_t>(c)) + " is not allowed in XML";
      return start;
    }
  }
  return std::string_view::npos;
}

// ---- References ----

// A fault in a text or attribute value: where (the offset in its raw text) and why.
struct Fault {
  size_t at = std::string::npos;
  std::string reason;
};

// The character that the reference starting at raw[at] ('&') stands for,
// appended to `text` (when given); `at` moves past it.
bool TakeReference(std::string_view raw, size_t& at, std::string* text, Fault& fault) {
  const size_t end = raw.find(';', at);
  const size_t stop = raw.find_first_of(" \t\r\n&<\"'", at + 1);
  if (end == std::string_view::npos || end == at + 1 || (stop != std::string_view::npos && stop < end)) {
    fault = {at, "'&' starts no reference (&amp; stands for the character)"};
    return false;
  }
  const std::string_view name = raw.substr(at + 1, end - at - 1);
  const std::string_view reference = raw.substr(at, end - at + 1);
  char32_t c = 0;
  if (name[0] == '#') {
    const bool hex = name.size() > 1 && name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    bool valid = !digits.empty() && digits.size() <= 8;
    for (char digit : digits) {
      const int value = digit >= '0' && digit <= '9'             ? digit - '0'
                        : hex && digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                        : hex && digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                               : -1;
      valid = valid && value >= 0;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(value < 0 ? 0 : value);
    }
    if (!valid || !IsXmlCharacter(c)) {
      fault = {at, std::string(reference) + " names no XML character"};
      return false;
    }
  } else if (name == "lt") {
    c = '<';
  } else if (name == "gt") {
    c = '>';
  } else if (name == "amp") {
    c = '&';
  } else if (name == "apos") {
    c = '\'';
  } else if (name == "quot") {
    c = '"';
  } else {
    fault = {at, "the entity " + std::string(reference) +
                     " is not defined (XML has &lt; &gt; &amp; &apos; &quot;)"};
    return false;
  }
  if (text)
    AppendUtf8(*text, c);
  at = end + 1;
  return true;
}

enum class RawKind { kText, kCdata, kAttribute };

// Decodes the raw text of a node or attribute value into `text` (when
// given): line ends as XML reads them, references resolved (not in CDATA),
// white space in attribute values made spaces. False with the first fault.
bool Decode(std::string_view raw, RawKind kind, std::string* text, Fault& fault) {
  const char* special = kind == RawKind::kText        ? "&\r]"
                        : kind == RawKind::kAttribute ? "&\r<\t\n"
                                                      : "\r";
  if (raw.find_first_of(special) == std::string_view::npos) {
    if (text)
      text->assign(raw);
    return true;
  }
  if (text)
    text->clear();
  for (size_t at = 0; at < raw.size();) {
    const char c = raw[at];
    if (c == '&' && kind != RawKind::kCdata) {
      if (!TakeReference(raw, at, text, fault))
        return false;
      continue;
    }
    if (c == '<' && kind == RawKind::kAttribute) {
      fault = {at, "'<' in an attribute value"};
      return false;
    }
    if (c == ']' && kind == RawKind::kText && raw.compare(at, 3, "]]>") == 0) {
      fault = {at, "']]>' outside a CDATA section"};
      return false;
    }
    char put = c;
    ++at;
    if (c == '\r') {
      put = '\n';
      if (at < raw.size() && raw[at] == '\n')
        ++at;
    }
    if (kind == RawKind::kAttribute && (put == '\t' || put == '\n'))
      put = ' ';
    if (text)
      *text += put;
  }
  return true;
}

// ---- The document's structure ----

struct Checker {
  XmlDocument& document;
  DiagnosticList& out;

  size_t OffsetOf(const char* pointer) const {
    return static_cast<size_t>(pointer - document.text.data());
  }

  bool Fail(size_t offset, const std::string& message) {
    Diagnostic diagnostic{document.name, 1, 1, Severity::kError, message};
    document.lines.PositionOf(offset, diagnostic.line, diagnostic.column);
    out.push_back(diagnostic);
    return false;
  }

  bool CheckRaw(const char* raw, RawKind kind) {
    Fault fault;
    if (Decode(raw, kind, nullptr, fault))
      return true;
    return Fail(OffsetOf(raw) + fault.at, kMalformed + fault.reason);
  }

  bool CheckElement(pugi::xml_node element) {
    for (pugi::xml_attribute attribute : element.attributes()) {
      for (pugi::xml_attribute before = element.first_attribute(); before != attribute;
           before = before.next_attribute())
        if (std::strcmp(before.name(), attribute.name()) == 0)
          return Fail(OffsetOf(attribute.name()),
                      kMalformed + "attribute '" + attribute.name() + "' given twice");
      if (!CheckRaw(attribute.value(), RawKind::kAttribute))
        return false;
    }
    return true;
  }

  bool CheckNode(pugi::xml_node node) {
    switch (node.type()) {
      case pugi::node_element:
        return CheckElement(node);
      case pugi::node_pcdata:
        return CheckRaw(node.value(), RawKind::kText);
      case pugi::node_cdata:
        return CheckRaw(node.value(), RawKind::kCdata);
      case pugi::node_comment: {
        const std::string_view comment = node.value();
        const size_t dashes = comment.find("--");
        if (dashes != std::string_view::npos || (!comment.empty() && comment.back() == '-'))
          return Fail(OffsetOf(node.value()) + (dashes != std::string_view::npos ? dashes : comment.size() - 1),
                      kMalformed + "'--' inside a comment");
        return true;
      }
      case pugi::node_pi:
      case pugi::node_declaration:
        // Only the declaration at the very start may be named xml.
        if (FoldKey(node.name()) == "xml" && OffsetOf(node.name()) != 2)
          return Fail(OffsetOf(node.name()) - 2,
                      kMalformed + "an XML declaration that is not at the start");
        return true;
      case pugi::node_doctype:
        if (std::strstr(node.value(), "<!ENTITY"))
          return Fail(OffsetOf(node.value()),
                      "a document type that declares entities, which translation files do not use");
        return true;
      default:
        return true;
    }
  }

  // The document's text as it was before pugixml parsed it in place: the
  // text between the constructs at the top is not kept in the tree.
  std::string_view pristine;

  // Where a construct at the top starts: its '<'.
  size_t ConstructStart(pugi::xml_node node) const {
    const ptrdiff_t offset = node.offset_debug();
    size_t at = offset > 0 ? static_cast<size_t>(offset) : 0;
    while (at > 0 && pristine[at] != '<')
      --at;
    return at;
  }

  // Where a construct at the top that is not the root ends: after its '>'.
  size_t ConstructEnd(pugi::xml_node node, size_t start) const {
    size_t end = std::string_view::npos;
    if (node.type() == pugi::node_comment) {
      end = pristine.find("-->", start);
      end = end == std::string_view::npos ? end : end + 3;
    } else if (node.type() == pugi::node_pi || node.type() == pugi::node_declaration) {
      end = pristine.find("?>", start);
      end = end == std::string_view::npos ? end : end + 2;
    } else {
      // A document type: its '>', past an internal subset in brackets.
      int depth = 0;
      for (size_t at = start; at < pristine.size() && end == std::string_view::npos; ++at) {
        depth += pristine[at] == '[' ? 1 : pristine[at] == ']' ? -1 : 0;
        if (pristine[at] == '>' && depth <= 0)
          end = at + 1;
      }
    }
    return end == std::string_view::npos ? pristine.size() : end;
  }

  // After the '>' at or after `at` that ends a closing tag "</name ...>".
  size_t AfterClosingTag(size_t at) const {
    const size_t close = pristine.find('>', at);
    return close == std::string_view::npos ? pristine.size() : close + 1;
  }

  // Where the root ends (after its last '>') when the next construct at the
  // top starts at `limit` (or the document ends there).
  size_t RootEnd(pugi::xml_node root, size_t limit) const {
    const std::string closing = std::string("</") + root.name();
    if (root.first_child()) {
      const size_t at = pristine.rfind(closing, limit);
      return at == std::string_view::npos ? limit : AfterClosingTag(at);
    }
    // No content: the tag ends after its name or its last attribute's
    // value (which may hold a '>'), with "/>" or with "></name>".
    size_t at = OffsetOf(root.name()) + std::strlen(root.name());
    if (pugi::xml_attribute last = root.last_attribute())
      at = OffsetOf(last.value()) + std::strlen(last.value()) + 1;
    while (at < pristine.size() && IsXmlSpace(pristine[at]))
      ++at;
    if (pristine.compare(at, 2, "/>") == 0)
      return at + 2;
    return pristine.compare(at + 1, closing.size(), closing) == 0
               ? AfterClosingTag(at + 1 + closing.size())
               : at + 1;
  }

  // The text between the constructs at the top: white space only; one root.
  bool CheckTop() {
    pugi::xml_node root;
    size_t done = 0;  // where the construct before ends
    bool rootOpen = false;
    for (pugi::xml_node node = document.tree.first_child();; node = node.next_sibling()) {
      if (node && node.type() == pugi::node_element && root)
        return Fail(ConstructStart(node),
                    kMalformed + "a second root element <" + node.name() + ">");
      const size_t start = node ? ConstructStart(node) : pristine.size();
      if (rootOpen) {
        done = RootEnd(root, start);
        rootOpen = false;
      }
      for (size_t at = done; at < start; ++at)
        if (!IsXmlSpace(pristine[at]))
          return Fail(at, kMalformed + "text outside the root element");
      if (!node)
        break;
      if (node.type() == pugi::node_element) {
        root = node;
        rootOpen = true;
      } else {
        done = ConstructEnd(node, start);
      }
    }
    return true;  // pugixml refuses a document without a root
  }

  bool Check() {
    if (!CheckTop())
      return false;
    // Every node in document order, without recursion: documents may nest deeply.
    pugi::xml_node node = document.tree.first_child();
    while (node) {
      if (!CheckNode(node))
        return false;
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node && !node.next_sibling())
        node = node.parent();
      if (node)
        node = node.next_sibling();
    }
    return true;
  }
};

}  // namespace

bool LoadXmlDocument(const std::string& path, const std::string& bytes, XmlDocument& document,
                     DiagnosticList& out) {
  document.name = path;
  size_t mark;
  bool converted;
  if (!DecodeDocument(path, bytes, document.text, mark, converted, out))
    return false;
  document.lines = LineIndex(document.text);
  std::string reason;
  const size_t bad = FindNonXmlCharacter(document.text, reason);
  if (bad != std::string::npos) {
    Diagnostic diagnostic{path, 1, 1, Severity::kError, kMalformed + reason};
    document.lines.PositionOf(bad, diagnostic.line, diagnostic.column);
    out.push_back(diagnostic);
    return false;
  }
  // The raw text, kept as it stands: references, line ends and attribute
  // white space are decoded here, strictly. Whitespace-only text is kept:
  // a translation may be a single space.
  const unsigned options = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_comments |
                           pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;
  // The text as it was, for what the tree does not keep: the file's own
  // bytes, or a copy of what they were decoded to.
  std::string copy;
  if (converted)
    copy = document.text;
  const pugi::xml_parse_result parsed = document.tree.load_buffer_inplace(
      &document.text[0], document.text.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    Diagnostic diagnostic{path, 1, 1, Severity::kError,
                          kMalformed + parsed.description()};
    document.lines.PositionOf(static_cast<size_t>(parsed.offset), diagnostic.line,
                              diagnostic.column);
    out.push_back(diagnostic);
    return false;
  }
  Checker checker{document, out,
                  converted ? std::string_view(copy) : std::string_view(bytes).substr(mark)};
  return checker.Check();
}

std::string NodeText(pugi::xml_node node) {
  std::string text;
  Fault fault;
  Decode(node.value(), node.type() == pugi::node_cdata ? RawKind::kCdata : RawKind::kText, &text,
         fault);
  return text;
}

std::string AttributeText(pugi::xml_attribute attribute) {
  std::string text;
  Fault fault;
  Decode(attribute.value(), RawKind::kAttribute, &text, fault);
  return text;
}

void PlaceOf(const XmlDocument& document, pugi::xml_node node, size_t& line, size_t& column) {
  // offset_debug is the element name's; the element starts at its '<'.
  ptrdiff_t offset = node.offset_debug();
  if (node.type() == pugi::node_element && offset > 0)
    --offset;
  document.lines.PositionOf(offset < 0 ? 0 : static_cast<size_t>(offset), line, column);
}

void PlaceOf(const XmlDocument& document, pugi::xml_attribute attribute, size_t& line,
             size_t& column) {
  const size_t offset = attribute ? static_cast<size_t>(attribute.name() - document.text.data()) : 0;
  document.lines.PositionOf(offset, line, column);
}

Diagnostic ErrorAt(const XmlDocument& document, pugi::xml_node node, const std::string& message) {
  Diagnostic diagnostic{document.name, 1, 1, Severity::kError, message};
  PlaceOf(document, node, diagnostic.line, diagnostic.column);
  return diagnostic;
}

Diagnostic ErrorAt(const XmlDocument& document, pugi::xml_attribute attribute,
                   const std::string& message) {
  Diagnostic diagnostic{document.name, 1, 1, Severity::kError, message};
  PlaceOf(document, attribute, diagnostic.line, diagnostic.column);
  return diagnostic;
}

const char* LocalName(pugi::xml_node node) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool Named(pugi::xml_node node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(LocalName(node), name) == 0;
}

pugi::xml_node Child(pugi::xml_node node, const char* name) {
  for (pugi::xml_node child : node.children())
    if (Named(child, name))
      return child;
  return pugi::xml_node();
}

std::string TrimmedAttribute(pugi::xml_node element, const char* name) {
  std::string value = AttributeText(element.attribute(name));
  value.erase(0, value.find_first_not_of(" \t\r\n"));
  value.erase(value.find_last_not_of(" \t\r\n") + 1);
  return value;
}
