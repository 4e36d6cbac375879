// LoadXmlDocument: the encoding, the checks of what pugixml does not refuse
// (xml_strict.h), and pugixml's parse in place.
#include "interchange/xml_document.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/key_fold.h"
#include "interchange/charset.h"
#include "interchange/xml_strict.h"
#include "source/utf8.h"

namespace {

const std::string kMalformed = "malformed XML: ";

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
                    DiagnosticList& out) {
  size_t mark;
  const ByteForm form = FormOf(bytes, mark);
  if (form != ByteForm::kEightBit)
    return DecodeUtf16(path, bytes, mark, form == ByteForm::kUtf16Be, text, out);
  const std::string_view eightBit = std::string_view(bytes).substr(mark);
  const std::string encoding = DeclaredEncoding(eightBit);
  if (encoding.empty() || CharsetOfName(encoding) == Charset::kUtf8) {
    text.assign(eightBit);  // checked character by character afterwards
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
}  // namespace

bool LoadXmlDocument(const std::string& path, const std::string& bytes, XmlDocument& document,
                     DiagnosticList& out) {
  document.name = path;
  if (!DecodeDocument(path, bytes, document.text, out))
    return false;
  document.lines = LineIndex(document.text);
  // What pugixml lets pass is looked for first, in the text as it is: the
  // parse below decodes it in place.
  const XmlFault fault = FindXmlFault(document.text);
  // Whitespace-only text is kept: a translation may be a single space.
  const pugi::xml_parse_result parsed =
      document.tree.load_buffer_inplace(&document.text[0], document.text.size(),
                                        pugi::parse_default | pugi::parse_ws_pcdata,
                                        pugi::encoding_utf8);
  // The first error in the document is the one reported.
  const size_t parseError = parsed ? std::string::npos : static_cast<size_t>(parsed.offset);
  if (parseError == std::string::npos && fault.at == std::string::npos)
    return true;
  const bool ours = fault.at <= parseError;
  Diagnostic diagnostic{path, 1, 1, Severity::kError,
                        ours && !fault.malformed ? fault.reason
                                                 : kMalformed + (ours ? fault.reason : parsed.description())};
  document.lines.PositionOf(std::min(fault.at, parseError), diagnostic.line, diagnostic.column);
  out.push_back(diagnostic);
  return false;
}

void AppendNodeText(pugi::xml_node node, std::string& text) {
  text += node.value();
}

std::string AttributeText(pugi::xml_attribute attribute) {
  return attribute.value();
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

std::string_view TrimmedAttribute(pugi::xml_node element, const char* name) {
  std::string_view value = element.attribute(name).value();
  while (!value.empty() && IsXmlSpace(value.front()))
    value.remove_prefix(1);
  while (!value.empty() && IsXmlSpace(value.back()))
    value.remove_suffix(1);
  return value;
}
