// The checker's status page: one self-contained HTML file with each
// language's progress, the findings by rule and language, and every finding
// in a table that sorts and filters, readable without its script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "check/check_run.h"
#include "check/report.h"
#include "check/statistics.h"

// What the page shows.
struct HtmlReportInput {
  std::string folder;                        // the folder checked, as the header names it
  std::string reference;                     // the reference language: "eng"
  std::string date;                          // the date line, as it is shown
  std::string version;                       // the checker's version
  const DiagnosticList* findings = nullptr;  // in the order the text report has
  ReportSummary summary;                     // of `findings`
  const std::vector<LanguageStatistics>* languages = nullptr;  // one row each
  const std::vector<KeptSource>* sources = nullptr;  // the texts shown beside the findings
};

// The whole page. Every text from the files (names, identifiers, values,
// messages that quote them) is escaped; the page's only script and style
// sheet are its own, allowed by their hashes and nothing else, so it makes
// no request and runs no other script.
std::string HtmlReport(const HtmlReportInput& input);

// `text` as HTML text or a quoted attribute value: & < > " ' as references,
// UTF-8 kept, a byte that is not part of valid UTF-8 taken as the Latin-1
// character of its value, and a control character (but tab and line feed)
// shown as U+XXXX.
std::string HtmlText(std::string_view text);

// The language of a source or table name as the state names it ("fre" of
// "dir/strings.FRE" and of "bstrings.fre"); "" for any other name.
std::string LanguageOfFile(const std::string& name);
