// The status page's pieces: escaping, the language of a file name, the
// hashes of its policy, and a page of hostile names and texts.
#include "check/html_report.h"

#include <gtest/gtest.h>

#include <string>

#include "base/diagnostic.h"
#include "check/content_hash.h"
#include "check/html_report_page.h"
#include "check/rules.h"

using namespace std::string_literals;

namespace {

// A digest in hex, as the test vectors give it.
std::string Hex(const std::string& bytes) {
  std::string hex;
  for (char byte : bytes)
    hex += ShowByte(static_cast<unsigned char>(byte));
  return hex;
}

TEST(HtmlTextTest, EscapesMarkupAndShowsControls) {
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {"plain", "plain"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"a & b 'c'", "a &amp; b &#39;c&#39;"},
      {"&lt;", "&amp;lt;"},                                      // not taken as a reference
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},  // UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},                                // a Latin-1 byte
      {"\xE2\x80", "\xC3\xA2U+0080"},  // cut short: Latin-1, then a C1 control
      {"tab\tline\n", "tab\tline\n"},
      {"cr\r nul\0 del\x7F"s, "crU+000D nulU+0000 delU+007F"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.text), c.html) << c.html;
}

TEST(LanguageOfFileTest, SourcesAndTablesInAnyFolder) {
  const struct {
    const char* name;
    const char* language;
  } cases[] = {
      {"strings.fre", "fre"},  {"dir/STRINGS.FRE", "fre"},
      {"bstrings.ger", "ger"}, {"a\\b\\Bstrings.Ita", "ita"},
      {"<stdin>", ""},         {"translation-state.txt", ""},
      {"strings.", ""},        {"bstring.fre", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfFile(c.name), c.language) << c.name;
}

TEST(ContentHashTest, KnownDigestsAndBase64) {
  EXPECT_EQ(Hex(Sha256("")), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(Hex(Sha256("abc")), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // 56 bytes: the length needs a second block.
  EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  EXPECT_EQ(Hex(Sha256(std::string(1000000, 'a'))),
            "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
  const struct {
    const char* bytes;
    const char* base64;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(Base64(c.bytes), c.base64) << c.bytes;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Hostile text in every place the page shows outside text: the folder, the
// date, a file and its language, an identifier, a value, a message and a note.
TEST(HtmlReportTest, HostileTextIsEscapedEverywhere) {
  const std::string script = "<script>alert(1)</script>";
  const std::string image = "\"><img src=x onerror=alert(1)>";
  const std::string file = "strings." + image;
  KeptSource language;
  language.source.name = file;
  language.source.entries = EntryList{{script, u"<script>alert(2)</script>"}};
  language.source.positions = {{1, 1}};
  language.source.end = {3, 1};
  language.reference = "strings.eng";
  KeptSource reference;
  reference.source.name = "strings.eng";
  reference.source.entries = EntryList{{script, u"\"><img src=y onerror=alert(3)>"}};
  reference.source.positions = {{1, 1}};
  reference.source.end = {3, 1};
  const std::vector<KeptSource> sources{language, reference};
  DiagnosticList findings{
      MakeFinding(rules::kPlaceholders, file, 2, 1, "differs: " + script),
      RelatedNote("strings.eng", 2, 1, "reference value here " + image),
  };
  LanguageStatistics counted;
  counted.language = image;
  counted.file = file;
  counted.referenceFile = "strings.eng";
  counted.reference = {1, 2};
  counted.unrecorded = {1, 2};
  const std::vector<LanguageStatistics> languages{counted};
  HtmlReportInput input;
  input.folder = "/tmp/" + script;
  input.reference = "eng";
  input.date = image;
  input.version = "1.0";
  input.findings = &findings;
  input.summary = Summarize(findings, 2);
  input.languages = &languages;
  input.sources = &sources;
  const std::string page = HtmlReport(input);

  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("alert(1)<"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "<script"), 1u);
  EXPECT_EQ(Occurrences(page, "</script"), 1u);
  // Each shows as text: the identifier, both values, the file, the message.
  for (const std::string& shown : {HtmlText(script), HtmlText("<script>alert(2)</script>"),
                                   HtmlText("\"><img src=y onerror=alert(3)>"),
                                   HtmlText(file) + ":2:1", "differs: " + HtmlText(script)})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  // The script and style sheet are the page's own, allowed by their hashes.
  EXPECT_NE(page.find("<script>" + std::string(kReportScript) + "</script>"), std::string::npos);
  for (const std::string& policy : {std::string("default-src 'none'"),
                                    "script-src 'sha256-" + Base64(Sha256(kReportScript)) + "'",
                                    "style-src 'sha256-" + Base64(Sha256(kReportStyle)) + "'"})
    EXPECT_NE(page.find(HtmlText(policy)), std::string::npos) << policy;
}

}  // namespace
