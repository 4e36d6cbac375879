// The JSON and SARIF building blocks: strings, file URIs, finding groups.
#include "check/report.h"

#include <gtest/gtest.h>

#include <string>

#include "check/rules.h"

using namespace std::string_literals;

namespace {

// Bytes that do not form valid UTF-8 are escaped one by one as Latin-1, so the output stays valid
// whatever the input. The long row has an overlong form (C0 AF), a surrogate (ED A0 80) and a code
// point above U+10FFFF (F4 90 80 80). The s suffix on the last row keeps the text after the NUL,
// where a plain literal would end.
TEST(JsonStringTest, EscapesAndKeepsUtf8) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a \"quote\" and \\", "\"a \\\"quote\\\" and \\\\\""},
      {"tab\tline\ncr\r", "\"tab\\tline\\ncr\\r\""},
      {"\x01\x7F", "\"\\u0001\\u007F\""},
      {"caf\xC3\xA9 \xE2\x80\xA6", "\"caf\xC3\xA9 \xE2\x80\xA6\""},  // UTF-8 stays
      {"caf\xE9", "\"caf\\u00E9\""},                                 // Latin-1 byte
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80",
       "\"\\u00C0\\u00AF \\u00ED\\u00A0\\u0080 "
       "\\u00F4\\u0090\\u0080\\u0080\""},
      {"\xE2\x80", "\"\\u00E2\\u0080\""},  // cut short
      {"nul\0x"s, "\"nul\\u0000x\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

// A drive letter makes a name absolute only with a slash after the colon. "d:x" is relative, and
// its colon must be escaped, or a reader would take "d" for a URI scheme. Other bytes outside the
// plain set are escaped singly, so U+00E9 gives %C3%A9.
TEST(FileUriTest, RelativeAbsoluteAndEscaped) {
  const struct {
    std::string name;
    std::string uri;
  } cases[] = {
      {"strings.eng", "strings.eng"},
      {"lang/strings.fre", "lang/strings.fre"},
      {"my strings/strings.ger", "my%20strings/strings.ger"},
      {"a#b%c?.ita", "a%23b%25c%3F.ita"},
      {"dir\\strings.spa", "dir/strings.spa"},
      {"/tmp/x/strings.eng", "file:///tmp/x/strings.eng"},
      {"C:\\Games\\strings.eng", "file:///C:/Games/strings.eng"},
      {"d:x", "d%3Ax"},
      {"caf\xC3\xA9", "caf%C3%A9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileUri(c.name), c.uri) << c.name;
}

TEST(ReportTest, NotesGoWithTheirFinding) {
  // The order matters: a related note belongs to the finding before it and is written in that
  // finding's "related" list.
  DiagnosticList found = {
      MakeFinding(rules::kDuplicateId, "strings.eng", 5, 1, "duplicate identifier 'A'"),
      RelatedNote("strings.eng", 1, 1, "previous definition here"),
      MakeFinding(rules::kAfterEndLine, "strings.eng", 9, 1,
                  "1 identifier line after the end line is not read"),
      MakeFinding(rules::kTableStale, "bstrings.eng", 0, 0, "stale table"),
  };
  const ReportSummary summary = Summarize(found, 2);
  // The one note counted is the after-end-line finding, which has a rule of its own. The related
  // note is not counted.
  EXPECT_EQ(summary.errors, 1u);
  EXPECT_EQ(summary.warnings, 1u);
  EXPECT_EQ(summary.notes, 1u);
  EXPECT_EQ(JsonReport(found, summary),
            "{\"findings\": [\n"
            "  {\"file\": \"strings.eng\", \"line\": 5, \"column\": 1, \"severity\": \"error\", "
            "\"rule\": \"duplicate-id\", \"message\": \"duplicate identifier 'A'\", \"related\": "
            "[{\"file\": \"strings.eng\", \"line\": 1, \"column\": 1, \"message\": \"previous "
            "definition here\"}]},\n"
            "  {\"file\": \"strings.eng\", \"line\": 9, \"column\": 1, \"severity\": \"note\", "
            "\"rule\": \"after-end-line\", \"message\": \"1 identifier line after the end line is "
            "not read\", \"related\": []},\n"
            "  {\"file\": \"bstrings.eng\", \"severity\": \"warning\", \"rule\": \"table-stale\", "
            "\"message\": \"stale table\", \"related\": []}\n"
            "],\n"
            " \"summary\": {\"errors\": 1, \"warnings\": 1, \"notes\": 1, \"files\": 2}}\n");
  EXPECT_EQ(JsonReport({}, Summarize({}, 0)),
            "{\"findings\": [],\n"
            " \"summary\": {\"errors\": 0, \"warnings\": 0, \"notes\": 0, \"files\": 0}}\n");
}

TEST(RulesTest, IdsAreUniqueAndDescribed) {
  // The addresses are compared, so FindRule must return the entry of AllRules itself and not a
  // copy. If two rules shared an id, the lookup would give one address for both and fail for one
  // of them.
  for (size_t i = 0; i < AllRules().size(); ++i) {
    const Rule& rule = AllRules()[i];
    EXPECT_EQ(FindRule(rule.id), &rule) << rule.id;
    EXPECT_NE(std::string(rule.description), "") << rule.id;
  }
  EXPECT_EQ(FindRule("no-such-check"), nullptr);
  // MakeFinding takes no severity; it comes from the rule.
  EXPECT_EQ(MakeFinding(rules::kExtraId, "f", 1, 2, "m").severity, Severity::kWarning);
  EXPECT_EQ(MakeFinding(rules::kMarkup, "f", 1, 2, "m").severity, Severity::kError);
}

}  // namespace
