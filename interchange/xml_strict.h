// The rules of well-formed XML that pugixml does not hold a document to,
// checked in one pass over its text before the tree is built: references
// that name a character (or one of the five entities), characters that XML
// allows, no ']]>' in text, no '<' in an attribute value, no attribute given
// twice, no "--" in a comment, the declaration only at the start, nothing
// but white space outside the one root element.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The first fault of the UTF-8 `text` (byte offset and reason); `at` is
// npos when there is none. Structure that pugixml checks (tags that match,
// names, quotes) is passed over, not judged.
struct XmlFault {
  size_t at = std::string::npos;
  std::string reason;
  bool malformed = true;  // false: well-formed, but not what a translation file may hold
};
XmlFault FindXmlFault(std::string_view text);
