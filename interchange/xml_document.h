// XML documents read strictly. pugixml builds the tree on the raw text;
// what it lets pass but a well-formed document may not hold (a reference
// that names no character, a NUL, text outside the root element, an
// attribute given twice, ...) is refused here at its place, and the text is
// decoded first from the encoding the document has or declares.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "base/diagnostic.h"
#include "interchange/text_place.h"

// A document and its tree, which points into its text: neither moves.
struct XmlDocument {
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  std::string name;  // the file's, for reports
  std::string text;  // in UTF-8, without a byte-order mark
  LineIndex lines{std::string_view()};
  pugi::xml_document tree;
};

// Reads the file `path`, whose bytes are `bytes`, into `document`: UTF-8
// (with or without the mark), UTF-16 (by its mark or its first bytes), or the
// encoding that its declaration names. False with the errors at their places
// in `out` when it is not a well-formed document.
bool LoadXmlDocument(const std::string& path, const std::string& bytes, XmlDocument& document,
                     DiagnosticList& out);

// The text of a text or CDATA node as XML reads it (references resolved,
// line ends made line feeds), appended to `text`. LoadXmlDocument has checked it.
void AppendNodeText(pugi::xml_node node, std::string& text);

// The value of an attribute as XML reads it: references resolved, and tab,
// line feed and carriage return made spaces.
std::string AttributeText(pugi::xml_attribute attribute);

// Where a node starts (an element at its '<'), or an attribute; the start of
// the document for none.
void PlaceOf(const XmlDocument& document, pugi::xml_node node, size_t& line, size_t& column);
void PlaceOf(const XmlDocument& document, pugi::xml_attribute attribute, size_t& line,
             size_t& column);

// An error at a node's or an attribute's place.
Diagnostic ErrorAt(const XmlDocument& document, pugi::xml_node node, const std::string& message);
Diagnostic ErrorAt(const XmlDocument& document, pugi::xml_attribute attribute,
                   const std::string& message);

// An element's name without its namespace prefix.
const char* LocalName(pugi::xml_node node);

// True for an element of that local name.
bool Named(pugi::xml_node node, const char* name);

// The first child element of that local name, or none.
pugi::xml_node Child(pugi::xml_node node, const char* name);

// The value of the attribute `name`, without the white space around it; it
// views the document, which must outlive it.
std::string_view TrimmedAttribute(pugi::xml_node element, const char* name);
