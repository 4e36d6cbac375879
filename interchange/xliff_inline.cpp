// AppendInlineText: one walk over the inline content, by version.
#include "interchange/xliff_inline.h"

#include <cstdlib>
#include <cstring>

#include "source/utf8.h"

namespace {

// Deeper than any tool nests its markup; a walk that goes further is refused.
const int kDeepestInline = 64;

bool Is(const char* name, std::initializer_list<const char*> names) {
  for (const char* one : names)
    if (std::strcmp(name, one) == 0)
      return true;
  return false;
}

// A code's key: its element and id, so that <g id="1"> and <x id="1"/> differ.
std::string CodeKey(pugi::xml_node element, const char* idAttribute) {
  // The prefix is dropped by LocalName, so <g id="1"> gives "g#1" with or without a namespace
  // prefix.
  return std::string(LocalName(element)) + "#" + AttributeText(element.attribute(idAttribute));
}

// `at` is a byte offset into the text gathered so far. Callers pass text.size() at the moment they
// meet the code, so codes are stored in document order with offsets that never decrease.
void AddCode(std::vector<InlineCode>& codes, InlineCode::Kind kind, std::string key, size_t at) {
  InlineCode code;
  code.kind = kind;
  code.id = std::move(key);
  code.at = at;
  codes.push_back(std::move(code));
}

// The text an element holds when that is all it may hold: the native code
// inside a 1.2 <ph>, <bpt>, <ept> or <it>.
bool NativeCode(pugi::xml_node element, std::string& text, std::string& reason) {
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      AppendNodeText(child, text);
    } else if (child.type() == pugi::node_element) {
      // Text taken before the nested element stays in `text`; the false result is what tells the
      // caller not to use it.
      reason = std::string("a <") + LocalName(child) + "> inside a <" + LocalName(element) + ">";
      return false;
    }
  }
  return true;
}

// The original data that a 2.0 code refers to by `attribute`: true with the
// text appended when it has one.
bool TakeData(pugi::xml_node element, const char* attribute, const OriginalData& data,
              std::string& text) {
  // When the lookup fails, `text` is untouched, so the caller can still record a code at the
  // current offset.
  auto found = data.find(AttributeText(element.attribute(attribute)));
  if (found == data.end())
    return false;
  text += found->second;
  return true;
}

// Content and the Element functions call each other down the tree, all writing through these
// references to the caller's objects. The first false ends the whole walk, with `reason` already
// set.
struct Walk {
  bool version2;
  const OriginalData& data;
  std::string& text;
  std::vector<InlineCode>& codes;
  std::string& reason;

  bool Unknown(pugi::xml_node element) {
    reason = std::string("the inline element <") + LocalName(element) + ">";
    return false;
  }

  bool Element12(pugi::xml_node element, int depth) {
    const char* name = LocalName(element);
    if (std::strcmp(name, "mrk") == 0)
      return Content(element, depth + 1);
    if (Is(name, {"ph", "bpt", "ept", "it"}))
      return NativeCode(element, text, reason);
    if (std::strcmp(name, "g") == 0) {
      // The offset is taken before the content is walked and again after it: a<g id="1">b</g>c
      // gives "abc", with "g#1" opened at 1 and closed at 2.
      AddCode(codes, InlineCode::kOpen, CodeKey(element, "id"), text.size());
      if (!Content(element, depth + 1))
        return false;
      AddCode(codes, InlineCode::kClose, CodeKey(element, "id"), text.size());
      return true;
    }
    if (Is(name, {"x", "bx", "ex"})) {
      // <bx/> and <ex/> are not paired here; each is a single point in the text.
      AddCode(codes, InlineCode::kStandalone, CodeKey(element, "id"), text.size());
      return true;
    }
    return Unknown(element);
  }

  bool Element20(pugi::xml_node element, int depth) {
    const char* name = LocalName(element);
    if (std::strcmp(name, "mrk") == 0)
      return Content(element, depth + 1);
    if (Is(name, {"sm", "em"}))
      return true;  // annotations, no text
    if (std::strcmp(name, "cp") == 0) {
      const std::string hex(TrimmedAttribute(element, "hex"));
      char* end = nullptr;
      const unsigned long c = std::strtoul(hex.c_str(), &end, 16);
      // The empty test is needed because strtoul accepts an empty string as 0 with `end` at its
      // terminator. The `*end` test refuses trailing characters, as in "41g", and a number too
      // large for the type comes back as its maximum, so the range test refuses it.
      if (hex.empty() || *end != '\0' || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        reason = "a <cp> of no character ('" + hex + "')";
        return false;
      }
      AppendUtf8(text, static_cast<char32_t>(c));
      return true;
    }
    if (std::strcmp(name, "ph") == 0) {
      if (!TakeData(element, "dataRef", data, text))
        AddCode(codes, InlineCode::kStandalone, CodeKey(element, "id"), text.size());
      return true;
    }
    if (std::strcmp(name, "pc") == 0) {
      // Each side is looked up on its own: original data becomes part of the text, and only a side
      // without it is recorded as a code.
      if (!TakeData(element, "dataRefStart", data, text))
        AddCode(codes, InlineCode::kOpen, CodeKey(element, "id"), text.size());
      if (!Content(element, depth + 1))
        return false;
      if (!TakeData(element, "dataRefEnd", data, text))
        AddCode(codes, InlineCode::kClose, CodeKey(element, "id"), text.size());
      return true;
    }
    if (Is(name, {"sc", "ec"})) {
      // An <ec startRef="1"/> gets the key "ec#1"; without startRef its own id is used.
      const bool end = std::strcmp(name, "ec") == 0 && element.attribute("startRef");
      if (!TakeData(element, "dataRef", data, text))
        AddCode(codes, InlineCode::kStandalone, CodeKey(element, end ? "startRef" : "id"),
                text.size());
      return true;
    }
    return Unknown(element);
  }

  bool Content(pugi::xml_node element, int depth) {
    // The starting element has depth 0, so content at depth 64 is still read and 65 is refused,
    // which bounds the recursion.
    if (depth > kDeepestInline) {
      reason = "inline elements nested more than " + std::to_string(kDeepestInline) + " deep";
      return false;
    }
    for (pugi::xml_node child : element.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        AppendNodeText(child, text);
      else if (child.type() == pugi::node_element &&
               !(version2 ? Element20(child, depth) : Element12(child, depth)))
        return false;
    }
    return true;
  }
};

}  // namespace

bool AppendInlineText(pugi::xml_node element, bool version2, const OriginalData& data,
                      std::string& text, std::vector<InlineCode>& codes, std::string& reason) {
  // The initializers follow the order of Walk's members. Since `text` is appended to and not
  // cleared, code offsets count from its beginning, including what the caller already had there.
  Walk walk{version2, data, text, codes, reason};
  return walk.Content(element, 0);
}
