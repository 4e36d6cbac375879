// XliffFileBytes and ReadXliffFile on pugixml.
#include "interchange/xliff_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Collects the document's bytes. Carriage returns in text are written as
// character references: a raw one would be read back as a line feed.
struct CarriageReturnWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, size_t size) override {
    const char* text = static_cast<const char*>(data);
    for (size_t at = 0; at < size;) {
      const char* cr = static_cast<const char*>(std::memchr(text + at, '\r', size - at));
      const size_t stop = cr ? static_cast<size_t>(cr - text) : size;
      bytes.append(text + at, stop - at);
      if (!cr)
        break;
      bytes += "&#13;";
      at = stop + 1;
    }
  }
};

void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  if (!text.empty())
    element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

void AddUnit(pugi::xml_node body, const Catalog& catalog, const CatalogUnit& unit) {
  pugi::xml_node element = body.append_child("trans-unit");
  element.append_attribute("id") = unit.id.c_str();
  element.append_attribute("resname") = unit.id.c_str();
  element.append_attribute("xml:space") = "preserve";
  // Translation tools take a translated unit that is not approved as fuzzy.
  if (!catalog.isTemplate && unit.translated)
    element.append_attribute("approved") = "yes";
  if (unit.obsolete)
    element.append_attribute("translate") = "no";
  AddText(element, "source", unit.source);
  if (!catalog.isTemplate) {
    if (unit.translated) {
      AddText(element, "target", unit.target);
      element.child("target").prepend_attribute("state") = "translated";
    } else {
      element.append_child("target").append_attribute("state") = "needs-translation";
    }
  }
  for (const std::string& note : unit.notes)
    AddText(element, "note", note);
}

// Where each line of a document starts, to tell the line and column of a
// byte offset.
struct LineIndex {
  const std::string& bytes;
  std::vector<size_t> starts;

  explicit LineIndex(const std::string& text) : bytes(text), starts{0} {
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
      starts.push_back(at + 1);
  }

  // Line and column (from 1, the column in characters) of byte `offset`.
  void PositionOf(size_t offset, size_t& line, size_t& column) const {
    offset = std::min(offset, bytes.size());
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    line = static_cast<size_t>(next - starts.begin());
    column = 1;
    for (size_t at = starts[line - 1]; at < offset; ++at)
      if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80)
        ++column;
  }
};

// Element names without a namespace prefix.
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

// The text of an element; false when it holds markup other than text.
bool PlainText(pugi::xml_node element, std::string& text) {
  text.clear();
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
    else if (child.type() == pugi::node_element)
      return false;
  }
  return true;
}

struct Reader {
  const std::string& path;
  const std::string& bytes;
  TranslationFile& file;
  DiagnosticList& out;
  LineIndex lines;
  std::vector<pugi::xml_node> units;

  void Error(pugi::xml_node node, const std::string& message) {
    Diagnostic diagnostic{path, 1, 1, Severity::kError, message};
    Place(node, diagnostic.line, diagnostic.column);
    out.push_back(diagnostic);
  }

  // Where `node` starts; the start of the file for no node (its offset is -1).
  void Place(pugi::xml_node node, size_t& line, size_t& column) {
    // offset_debug is the element name's; the element starts at its '<'.
    ptrdiff_t offset = node.offset_debug();
    if (offset > 0 && bytes[static_cast<size_t>(offset) - 1] == '<')
      --offset;
    lines.PositionOf(offset < 0 ? 0 : static_cast<size_t>(offset), line, column);
  }

  // Trans-units anywhere below `node`, groups included.
  void Collect(pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
      if (Named(child, "trans-unit"))
        units.push_back(child);
      else if (child.type() == pugi::node_element)
        Collect(child);
    }
  }

  // The language of a gettext header carried into XLIFF by a converter.
  void ReadHeaderUnit(pugi::xml_node unit) {
    std::string header;
    pugi::xml_node text = Child(unit, "target");
    if (!text)
      text = Child(unit, "source");
    PlainText(text, header);
    const size_t at = header.find("Language:");
    if (at == std::string::npos || (at > 0 && header[at - 1] != '\n'))
      return;
    std::string language = header.substr(at + 9, header.find('\n', at) - at - 9);
    language.erase(0, language.find_first_not_of(" \t"));
    language.erase(language.find_last_not_of(" \t\r") + 1);
    if (file.language.empty() && !language.empty()) {
      file.language = language;
      Place(unit, file.languageLine, file.languageColumn);
    }
  }

  // The "#:" reference of a converted PO entry.
  void ReadLocation(pugi::xml_node element, ReadUnit& unit) {
    for (pugi::xml_node group : element.children()) {
      if (!Named(group, "context-group") ||
          std::strcmp(group.attribute("purpose").value(), "location") != 0)
        continue;
      for (pugi::xml_node context : group.children()) {
        if (!Named(context, "context"))
          continue;
        const std::string type = context.attribute("context-type").value();
        if (type == "sourcefile")
          unit.locationFile = context.child_value();
        else if (type == "linenumber")
          unit.locationLine = std::strtoul(context.child_value(), nullptr, 10);
      }
      return;
    }
  }

  bool ReadUnitElement(pugi::xml_node element) {
    ReadUnit unit;
    Place(element, unit.line, unit.column);
    if (pugi::xml_attribute id = element.attribute("id"))
      unit.id = id.value();
    else if (pugi::xml_attribute resname = element.attribute("resname"))
      unit.id = resname.value();
    else {
      Error(element, "trans-unit without an id");
      return false;
    }
    if (std::strcmp(element.attribute("restype").value(), "x-gettext-domain-header") == 0) {
      ReadHeaderUnit(element);
      return true;
    }
    unit.obsolete = std::strcmp(element.attribute("translate").value(), "no") == 0;
    pugi::xml_node source = Child(element, "source");
    if (!source) {
      Error(element, "trans-unit '" + unit.id + "' without a <source>");
      return false;
    }
    if (!PlainText(source, unit.source)) {
      Error(source, "markup inside the <source> of '" + unit.id + "', which plain text cannot hold");
      return false;
    }
    if (pugi::xml_node target = Child(element, "target")) {
      if (!PlainText(target, unit.target)) {
        Error(target,
              "markup inside the <target> of '" + unit.id + "', which plain text cannot hold");
        return false;
      }
      const std::string state = target.attribute("state").value();
      unit.fuzzy = state == "needs-translation" || state == "needs-review-translation" ||
                   state == "new";
    }
    ReadLocation(element, unit);
    file.units.push_back(std::move(unit));
    return true;
  }

  bool Read() {
    pugi::xml_document document;
    // Whitespace-only text is kept: a translation may be a single space.
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
        pugi::encoding_utf8);
    if (!parsed) {
      Diagnostic diagnostic{path, 1, 1, Severity::kError,
                            std::string("malformed XML: ") + parsed.description()};
      lines.PositionOf(static_cast<size_t>(parsed.offset), diagnostic.line, diagnostic.column);
      out.push_back(diagnostic);
      return false;
    }
    pugi::xml_node root = document.document_element();
    if (!Named(root, "xliff")) {
      Error(root, std::string("not an XLIFF document: the root element is <") + root.name() + ">");
      return false;
    }
    for (pugi::xml_node element : root.children()) {
      if (!Named(element, "file"))
        continue;
      const std::string language = element.attribute("target-language").value();
      if (!language.empty() && file.language.empty()) {
        file.language = language;
        Place(element, file.languageLine, file.languageColumn);
      } else if (!language.empty() && language != file.language) {
        Error(element, "a second <file> for another language (" + language + ", not " +
                           file.language + ")");
        return false;
      }
      Collect(element);
    }
    for (pugi::xml_node element : units)
      if (!ReadUnitElement(element))
        return false;
    return true;
  }
};

}  // namespace

std::string XliffFileBytes(const Catalog& catalog) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node xliff = document.append_child("xliff");
  xliff.append_attribute("version") = "1.2";
  xliff.append_attribute("xmlns") = "urn:oasis:names:tc:xliff:document:1.2";
  pugi::xml_node file = xliff.append_child("file");
  file.append_attribute("original") = catalog.referenceName.c_str();
  file.append_attribute("source-language") = catalog.sourceTag.c_str();
  if (!catalog.targetTag.empty())
    file.append_attribute("target-language") = catalog.targetTag.c_str();
  file.append_attribute("datatype") = "plaintext";
  pugi::xml_node body = file.append_child("body");
  for (const CatalogUnit& unit : catalog.units)
    AddUnit(body, catalog, unit);
  CarriageReturnWriter writer;
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return writer.bytes;
}

bool ReadXliffFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                   DiagnosticList& out) {
  file = TranslationFile();
  file.name = path;
  Reader reader{path, bytes, file, out, LineIndex(bytes), {}};
  return reader.Read();
}
