// XliffFileBytes on pugixml; ReadXliffFile on the strictly read document of
// xml_document.h, in XLIFF 1.2 or 2.0.
#include "interchange/xliff_file.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "interchange/languages.h"
#include "interchange/xliff_inline.h"
#include "interchange/xml_document.h"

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

// The state that tools give a translation made for another source text.
const char kNeedsReview[] = "needs-review-translation";

// Sets the text of `element` to `text`, in place of what it held.
void SetText(pugi::xml_node element, const std::string& text) {
  while (element.first_child())
    element.remove_child(element.first_child());
  if (!text.empty())
    element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// The source and translation that a translation needing review was made
// from, after `after`.
void AddAltTrans(pugi::xml_node unit, pugi::xml_node after, pugi::xml_node source,
                 pugi::xml_node target) {
  pugi::xml_node alternative = unit.insert_child_after("alt-trans", after);
  alternative.append_copy(source);
  alternative.append_copy(target).remove_attribute("state");
}

// The unit's <target> for a unit that has none yet, after `after`: the
// translation, needing review beside the text it was made for when it is
// stale; empty and needing translation when there is none.
void AddTarget(pugi::xml_node element, pugi::xml_node after, const CatalogUnit& unit) {
  pugi::xml_node target = element.insert_child_after("target", after);
  if (!unit.translated) {
    target.append_attribute("state") = "needs-translation";
    return;
  }
  target.append_attribute("state") = unit.stale ? kNeedsReview : "translated";
  SetText(target, unit.target);
  // Translation tools take a translated unit that is not approved as fuzzy.
  if (!unit.stale) {
    pugi::xml_attribute space = element.attribute("xml:space");
    pugi::xml_attribute approved = space ? element.insert_attribute_after("approved", space)
                                         : element.append_attribute("approved");
    approved = "yes";
    return;
  }
  pugi::xml_document previous;
  pugi::xml_node source = previous.append_child("source");
  SetText(source, unit.previousSource);
  AddAltTrans(element, target, source, target);
}

void AddUnit(pugi::xml_node body, const Catalog& catalog, const CatalogUnit& unit) {
  pugi::xml_node element = body.append_child("trans-unit");
  element.append_attribute("id") = unit.id.c_str();
  element.append_attribute("resname") = unit.id.c_str();
  element.append_attribute("xml:space") = "preserve";
  if (unit.obsolete)
    element.append_attribute("translate") = "no";
  AddText(element, "source", unit.source);
  if (!catalog.isTemplate)
    AddTarget(element, element.child("source"), unit);
  for (const std::string& note : unit.notes)
    AddText(element, "note", note);
}

// The states that translation tools give a target that needs more work.
bool NeedsWork12(std::string_view state) {
  return state == "new" || state.compare(0, 6, "needs-") == 0;
}

struct Reader {
  const XmlDocument& document;
  TranslationFile& file;
  DiagnosticList& out;
  bool version2 = false;

  bool Error(pugi::xml_node node, const std::string& message) {
    out.push_back(ErrorAt(document, node, message));
    return false;
  }

  // The language of the file, from the attribute `name` of `element`; its
  // place (or the element's, while none is given) is where reports point.
  bool TakeLanguage(pugi::xml_node element, const char* name) {
    pugi::xml_attribute attribute = element.attribute(name);
    const std::string language(TrimmedAttribute(element, name));
    if (language.empty()) {
      if (file.languageLine == 0)
        PlaceOf(document, element, file.languageLine, file.languageColumn);
      return true;
    }
    if (file.language.empty()) {
      file.language = language;
      PlaceOf(document, attribute, file.languageLine, file.languageColumn);
    } else if (language != file.language) {
      out.push_back(ErrorAt(document, attribute,
                            "a second <file> for another language (" + language + ", not " +
                                file.language + ")"));
      return false;
    }
    return true;
  }

  // The language of a gettext header carried into XLIFF by a converter.
  void ReadHeaderUnit(pugi::xml_node unit) {
    std::string header;
    std::vector<InlineCode> codes;
    std::string reason;
    pugi::xml_node text = Child(unit, "target");
    if (!text)
      text = Child(unit, "source");
    AppendInlineText(text, false, {}, header, codes, reason);
    const size_t at = header.find("Language:");
    if (at == std::string::npos || (at > 0 && header[at - 1] != '\n'))
      return;
    std::string language = header.substr(at + 9, header.find('\n', at) - at - 9);
    language.erase(0, language.find_first_not_of(" \t"));
    language.erase(language.find_last_not_of(" \t\r") + 1);
    if (file.language.empty() && !language.empty()) {
      file.language = language;
      PlaceOf(document, unit, file.languageLine, file.languageColumn);
    }
  }

  // The "#:" reference of a converted PO entry.
  void ReadLocation(pugi::xml_node element, ReadUnit& unit) {
    for (pugi::xml_node group : element.children()) {
      if (!Named(group, "context-group") || TrimmedAttribute(group, "purpose") != "location")
        continue;
      for (pugi::xml_node context : group.children()) {
        if (!Named(context, "context"))
          continue;
        const std::string_view type = TrimmedAttribute(context, "context-type");
        std::string value;
        for (pugi::xml_node text : context.children())
          if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
            AppendNodeText(text, value);
        if (type == "sourcefile")
          unit.locationFile = value;
        else if (type == "linenumber")
          unit.locationLine = std::strtoul(value.c_str(), nullptr, 10);
      }
      return;
    }
  }

  // The text and codes of a <source> or <target>; a text that cannot be
  // read makes the unit's `unreadable` reason.
  void ReadText(pugi::xml_node element, const OriginalData& data, std::string& text,
                std::vector<InlineCode>& codes, ReadUnit& unit) {
    std::string reason;
    if (!AppendInlineText(element, version2, data, text, codes, reason) &&
        unit.unreadable.empty())
      unit.unreadable = std::string("its <") + LocalName(element) + "> holds " + reason;
  }

  // The place of a unit and the names it goes by: its id, and its resname
  // (1.2) or name (2.0).
  bool StartUnit(pugi::xml_node element, ReadUnit& unit) {
    PlaceOf(document, element, unit.line, unit.column);
    const char* nameAttribute = version2 ? "name" : "resname";
    const pugi::xml_attribute id = element.attribute("id");
    if (id)
      unit.id = AttributeText(id);
    if (pugi::xml_attribute name = element.attribute(nameAttribute)) {
      unit.name = AttributeText(name);
      unit.named = true;
    }
    if (!id && !unit.named)
      return Error(element, std::string(LocalName(element)) + " without an id");
    return true;
  }

  bool ReadUnit12(pugi::xml_node element) {
    ReadUnit unit;
    if (!StartUnit(element, unit))
      return false;
    if (TrimmedAttribute(element, "restype") == "x-gettext-domain-header") {
      ReadHeaderUnit(element);
      return true;
    }
    unit.obsolete = TrimmedAttribute(element, "translate") == "no";
    pugi::xml_node source = Child(element, "source");
    if (!source)
      return Error(element, "trans-unit '" + (unit.named ? unit.name : unit.id) +
                                "' without a <source>");
    ReadText(source, {}, unit.source, unit.sourceCodes, unit);
    // translate-toolkit takes a unit that is not approved as fuzzy.
    unit.fuzzy = TrimmedAttribute(element, "approved") == "no";
    if (pugi::xml_node target = Child(element, "target")) {
      ReadText(target, {}, unit.target, unit.targetCodes, unit);
      unit.fuzzy = unit.fuzzy || NeedsWork12(TrimmedAttribute(target, "state"));
    }
    if (pugi::xml_node previous = Child(Child(element, "alt-trans"), "source")) {
      std::vector<InlineCode> codes;
      std::string reason;
      unit.hasPrevious = AppendInlineText(previous, false, {}, unit.previousSource, codes, reason);
    }
    ReadLocation(element, unit);
    file.units.push_back(std::move(unit));
    return true;
  }

  // A 2.0 unit: its segments and the ignorable text between them make one
  // text; it needs work when a segment is not translated yet ("initial",
  // which is also what a segment without a state is).
  bool ReadUnit20(pugi::xml_node element) {
    ReadUnit unit;
    if (!StartUnit(element, unit))
      return false;
    OriginalData data;
    for (pugi::xml_node item : Child(element, "originalData").children())
      if (Named(item, "data"))
        ReadText(item, {}, data[AttributeText(item.attribute("id"))], unit.sourceCodes, unit);
    unit.sourceCodes.clear();
    bool whole = true;  // every segment has a target
    bool any = false;
    for (pugi::xml_node part : element.children()) {
      const bool segment = Named(part, "segment");
      if (!segment && !Named(part, "ignorable"))
        continue;
      any = true;
      pugi::xml_node source = Child(part, "source");
      pugi::xml_node target = Child(part, "target");
      ReadText(source, data, unit.source, unit.sourceCodes, unit);
      if (target)
        ReadText(target, data, unit.target, unit.targetCodes, unit);
      else if (segment)
        whole = false;
      else  // ignorable text without a target stands in the target as in the source
        ReadText(source, data, unit.target, unit.targetCodes, unit);
      const std::string_view state = TrimmedAttribute(part, "state");
      if (segment && target && (state.empty() || state == "initial"))
        unit.fuzzy = true;
    }
    if (!any)
      return Error(element, "unit '" + (unit.named ? unit.name : unit.id) + "' without a <segment>");
    if (!whole) {
      unit.target.clear();
      unit.targetCodes.clear();
    }
    file.units.push_back(std::move(unit));
    return true;
  }

  // Units anywhere below `node`, groups included, in document order.
  void Collect(pugi::xml_node node, std::vector<pugi::xml_node>& units) {
    const char* unitName = version2 ? "unit" : "trans-unit";
    for (pugi::xml_node child : node.children()) {
      if (Named(child, unitName))
        units.push_back(child);
      else if (child.type() == pugi::node_element)
        Collect(child, units);
    }
  }

  bool Read() {
    pugi::xml_node root = document.tree.document_element();
    if (!Named(root, "xliff"))
      return Error(root, std::string("not an XLIFF document: the root element is <") +
                             root.name() + ">");
    const std::string version(TrimmedAttribute(root, "version"));
    version2 = version.compare(0, 2, "2.") == 0;
    if (!version2 && !version.empty() && version.compare(0, 2, "1.") != 0)
      return Error(root, "XLIFF version " + version + ", which is not read here (1.2 and 2.0 are)");
    if (version2 && !TakeLanguage(root, "trgLang"))
      return false;
    std::vector<pugi::xml_node> units;
    for (pugi::xml_node element : root.children()) {
      if (!Named(element, "file"))
        continue;
      if (!version2 && !TakeLanguage(element, "target-language"))
        return false;
      Collect(element, units);
    }
    file.units.reserve(units.size());
    for (pugi::xml_node element : units)
      if (!(version2 ? ReadUnit20(element) : ReadUnit12(element)))
        return false;
    if (file.languageLine == 0)
      PlaceOf(document, root, file.languageLine, file.languageColumn);
    return true;
  }
};

// The document's frame: the declaration, <xliff> and its <file>; the
// <body> that the units go into.
pugi::xml_node StartDocument(pugi::xml_document& document, const Catalog& catalog) {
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
  return file.append_child("body");
}

// The indenting writer starts a line before an element child, and before
// the end tag after one: inside text that would add to it. An empty text
// node before and after each element child of a text keeps it as it is.
void KeepTextAsItIs(pugi::xml_node element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element)
      continue;
    if (child.previous_sibling().type() != pugi::node_pcdata)
      element.insert_child_before(pugi::node_pcdata, child);
    if (child.next_sibling().type() != pugi::node_pcdata)
      element.insert_child_after(pugi::node_pcdata, child);
    KeepTextAsItIs(child);
  }
}

// Every element below `node` that holds text, with its inline elements.
void KeepTextsAsTheyAre(pugi::xml_node node) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      KeepTextAsItIs(node);
      return;
    }
  }
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element)
      KeepTextsAsTheyAre(child);
}

std::string DocumentBytes(pugi::xml_document& document) {
  KeepTextsAsTheyAre(document);
  CarriageReturnWriter writer;
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return writer.bytes;
}

// The elements of a unit that hold only other elements: the white space
// between their children is layout, written anew.
bool HoldsElementsOnly(pugi::xml_node node) {
  static const char* const kNames[] = {"trans-unit",  "alt-trans",  "context-group", "count-group",
                                       "prop-group", "group",      "header",        "phase-group"};
  for (const char* name : kNames)
    if (Named(node, name))
      return true;
  return false;
}

void DropLayout(pugi::xml_node node) {
  const bool layout = HoldsElementsOnly(node);
  for (pugi::xml_node child = node.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (layout && child.type() == pugi::node_pcdata &&
        std::string_view(child.value()).find_first_not_of(" \t\r\n") == std::string_view::npos)
      node.remove_child(child);
    else if (child.type() == pugi::node_element)
      DropLayout(child);
    child = next;
  }
}

// The text of a <source> or <target>, its inline codes left out.
std::string TextOf(pugi::xml_node element) {
  std::string text;
  std::vector<InlineCode> codes;
  std::string reason;
  AppendInlineText(element, false, {}, text, codes, reason);
  return text;
}

// The unit `element`, copied from the file being updated, brought up to
// date as msgmerge does: the reference's text and comments are the
// catalog's (notes with a "from" are a translator's and stay); the
// translation and its state stay. A translation that the file lacks comes
// from the catalog; one made for another source than today's needs review,
// with the source and translation it was made from in an <alt-trans>.
void UpdateUnit(pugi::xml_node element, const Catalog& catalog, const CatalogUnit& unit) {
  DropLayout(element);
  pugi::xml_node source = Child(element, "source");
  if (!source)
    source = element.prepend_child("source");
  pugi::xml_node target = Child(element, "target");
  const bool translated = target && !TextOf(target).empty();
  if (translated && TextOf(source) != unit.source) {
    if (!Child(element, "alt-trans") || TrimmedAttribute(target, "state") != kNeedsReview)
      AddAltTrans(element, target, source, target);
    element.remove_attribute("approved");
    pugi::xml_attribute state = target.attribute("state");
    (state ? state : target.prepend_attribute("state")) = kNeedsReview;
  }
  // A source as the reference has it stays as it is, inline codes and all.
  if (TextOf(source) != unit.source)
    SetText(source, unit.source);
  if (!translated && !catalog.isTemplate) {
    if (target)
      element.remove_child(target);
    element.remove_attribute("approved");
    AddTarget(element, source, unit);
  }
  for (pugi::xml_node note = Child(element, "note"); note;) {
    pugi::xml_node next = note.next_sibling();
    if (Named(note, "note") && !note.attribute("from"))
      element.remove_child(note);
    note = next;
  }
  for (const std::string& note : unit.notes)
    AddText(element, "note", note);
  element.remove_attribute("translate");
  if (unit.obsolete)
    element.append_attribute("translate") = "no";
}

}  // namespace

std::string XliffFileBytes(const Catalog& catalog) {
  pugi::xml_document document;
  pugi::xml_node body = StartDocument(document, catalog);
  for (const CatalogUnit& unit : catalog.units)
    if (unit.selected)
      AddUnit(body, catalog, unit);
  return DocumentBytes(document);
}

bool MergedXliffFileBytes(const Catalog& catalog, const std::string& path,
                          const std::string& existing, std::string& bytes, DiagnosticList& out) {
  XmlDocument old;
  if (!LoadXmlDocument(path, existing, old, out))
    return false;
  TranslationFile file;
  file.name = path;
  Reader reader{old, file, out};
  if (!reader.Read())
    return false;
  if (reader.version2) {
    out.push_back(ErrorAt(old, old.tree.document_element(),
                          "an XLIFF 2.0 file; only XLIFF 1.2 files are updated"));
    return false;
  }
  if (!UpdatedFileIsFor(file, catalog.targetTag, out))
    return false;
  std::vector<pugi::xml_node> units;
  for (pugi::xml_node element : old.tree.document_element().children())
    if (Named(element, "file"))
      reader.Collect(element, units);
  std::map<std::string, size_t> byId;
  for (size_t i = 0; i < units.size(); ++i) {
    pugi::xml_attribute name = units[i].attribute("resname");
    byId.emplace(AttributeText(name ? name : units[i].attribute("id")), i);
  }
  pugi::xml_document document;
  pugi::xml_node body = StartDocument(document, catalog);
  if (pugi::xml_node header = Child(Child(old.tree.document_element(), "file"), "header")) {
    DropLayout(body.parent().insert_copy_before(header, body));
  }
  std::vector<bool> used(units.size(), false);
  for (const CatalogUnit& unit : catalog.units) {
    auto found = byId.find(unit.id);
    if (found == byId.end() || used[found->second]) {
      if (unit.selected)
        AddUnit(body, catalog, unit);
      continue;
    }
    // A unit that the reference no longer has stays as the file has it,
    // with the others of its kind below.
    if (!unit.obsolete) {
      used[found->second] = true;
      UpdateUnit(body.append_copy(units[found->second]), catalog, unit);
    }
  }
  // What the reference no longer has stays, as units not to translate.
  for (size_t i = 0; i < units.size(); ++i) {
    if (used[i])
      continue;
    pugi::xml_node unit = body.append_copy(units[i]);
    DropLayout(unit);
    if (TrimmedAttribute(unit, "restype") != "x-gettext-domain-header" &&
        !unit.attribute("translate"))
      unit.append_attribute("translate") = "no";
  }
  bytes = DocumentBytes(document);
  return true;
}

bool ReadXliffFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                   DiagnosticList& out) {
  file = TranslationFile();
  file.name = path;
  XmlDocument document;
  if (!LoadXmlDocument(path, bytes, document, out))
    return false;
  Reader reader{document, file, out};
  return reader.Read();
}
