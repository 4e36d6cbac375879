// The strict XML checks: the characters, held against a plain reading one
// character at a time wherever a fault stands in the blocks that are read
// sixteen bytes at a time, and the markup faults with their offsets.
#include "interchange/xml_strict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/utf8.h"

namespace {

// The first offset of a character XML does not allow (or of bytes that are
// no UTF-8), read one character at a time; npos for none.
size_t PlainFirstFault(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    char32_t c;
    if (!DecodeUtf8(text, at, c))
      return start;
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed)
      return start;
  }
  return std::string::npos;
}

TEST(XmlStrictTest, CharactersAreCheckedWhereverTheyStand) {
  // Each piece put at every offset from 0 to 40 inside a root element's
  // text of ASCII and two-, three- and four-byte characters.
  const std::vector<std::string> pieces = {
      "\xC3\xA9",          // é, allowed
      "\xE2\x82\xAC",      // €, allowed
      "\xF0\x9F\x8E\xAE",  // a four-byte character, allowed
      "\xEF\xBF\xBD",      // U+FFFD, allowed
      "\xEF\xBF\xBE",      // U+FFFE
      "\xEF\xBF\xBF",      // U+FFFF
      std::string("\0", 1),
      "\x01",
      "\x1F",
      "\t\r\n",            // allowed
      "\x7F",              // allowed in XML 1.0
      "\x80",              // a continuation byte alone
      "\xC3",              // a lead byte cut off
      "\xC0\xAF",          // an overlong form
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xE2\x82",          // three bytes cut to two
  };
  const std::string filler = "caf\xC3\xA9 \xE2\x82\xAC text \xF0\x9F\x8E\xAE and more ASCII text here";
  for (const std::string& piece : pieces) {
    for (size_t offset = 0; offset <= 40; ++offset) {
      std::string body = filler + filler;
      // Not inside another character: back to the start of the one at `offset`.
      size_t at = offset;
      while (at > 0 && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80)
        --at;
      body.insert(at, piece);
      const std::string text = "<a>" + body + "</a>";
      SCOPED_TRACE(testing::PrintToString(piece) + " at " + std::to_string(at));
      const XmlFault fault = FindXmlFault(text);
      EXPECT_EQ(fault.at, PlainFirstFault(text));
    }
  }
}

TEST(XmlStrictTest, MarkupFaultsAndTheirOffsets) {
  struct Case {
    std::string text;
    size_t at;  // npos: no fault
    std::string reason;
  };
  const size_t none = std::string::npos;
  const std::vector<Case> cases = {
      {"<a x=\"1\" y='2'>t &amp; &#233; &#xE9; &lt;&gt;&quot;&apos;</a>", none, ""},
      {"<a>&#0;</a>", 3, "&#0; names no XML character"},
      {"<a>&#x;</a>", 3, "&#x; names no XML character"},
      {"<a>&#99999999999;</a>", 3, "&#99999999999; names no XML character"},
      {"<a>&foo;</a>", 3, "the entity &foo; is not defined (XML has &lt; &gt; &amp; &apos; &quot;)"},
      {"<a>&;</a>", 3, "'&' starts no reference (&amp; stands for the character)"},
      {"<a>a & b</a>", 5, "'&' starts no reference (&amp; stands for the character)"},
      {"<a x=\"&bad;\"/>", 6, "the entity &bad; is not defined (XML has &lt; &gt; &amp; &apos; &quot;)"},
      {"<a x=\"a<b\"/>", 7, "'<' in an attribute value"},
      {"<a x='>'/>", none, ""},  // a '>' in a value is allowed
      {"<a x=\"1\" x=\"2\"/>", 9, "attribute 'x' given twice"},
      {"<a p:x=\"1\" x=\"2\"/>", none, ""},
      {"<a>x]]>y</a>", 4, "']]>' outside a CDATA section"},
      {"<a><![CDATA[x&y<z>]]>w</a>", none, ""},  // CDATA holds what it likes
      {"<a><!-- a -- b --></a>", 10, "'--' inside a comment"},
      {"<a><!-- fine - -></a>", none, ""},
      {"<?xml version=\"1.0\"?><a/>", none, ""},
      {"<a/><?xml version=\"1.0\"?>", 4, "an XML declaration that is not at the start"},
      {" <?xml version=\"1.0\"?><a/>", 1, "an XML declaration that is not at the start"},
      {"<a/><?pi x?>\n<!-- c -->\n", none, ""},
      {"<a/>x", 4, "text outside the root element"},
      {"x<a/>", 0, "text outside the root element"},
      {"<a/><b/>", 4, "a second root element <b>"},
      {"<a></a>&amp;", 7, "text outside the root element"},
      {"<!DOCTYPE a [<!ENTITY e \"v\">]><a/>", 13,
       "a document type that declares entities, which translation files do not use"},
      {"<!DOCTYPE a><a/>", none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const XmlFault fault = FindXmlFault(c.text);
    EXPECT_EQ(fault.at, c.at);
    EXPECT_EQ(fault.reason, c.reason);
  }
}

}  // namespace
