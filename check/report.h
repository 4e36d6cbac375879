// The checker's output formats: text lines, one JSON document, a SARIF 2.1.0
// log (and, in html_report.h, a page).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/diagnostic.h"

enum class ReportFormat { kText, kJson, kSarif, kHtml };

struct ReportSummary {
  size_t errors = 0;
  size_t warnings = 0;
  size_t notes = 0;
  size_t files = 0;
};

// A finding and the related notes that follow it.
struct FindingGroup {
  const Diagnostic* finding;
  std::vector<const Diagnostic*> notes;
};

// The findings of `diagnostics`, each with its notes.
std::vector<FindingGroup> GroupFindings(const DiagnosticList& diagnostics);

// The counts of `diagnostics` (related notes not counted), with `files`.
ReportSummary Summarize(const DiagnosticList& diagnostics, size_t files);

// FILE:LINE:COL: severity: message lines and the summary line
// "N errors, N warnings in N files".
std::string TextReport(const DiagnosticList& diagnostics, const ReportSummary& summary);

// {"findings": [...], "summary": {...}}: each finding with file, line,
// column (when it has a place), severity, rule, message and its related
// notes as "related": [{file, line, column, message}].
std::string JsonReport(const DiagnosticList& diagnostics, const ReportSummary& summary);

// A SARIF 2.1.0 log of one run: the tool with its version and every rule,
// the findings as results with their places and the related notes as
// related locations. Relative file names are relative to `baseUri` (the
// current folder as a file: URI ending in '/').
std::string SarifReport(const DiagnosticList& diagnostics, const std::string& version,
                        const std::string& baseUri);

// A JSON string literal of `text`: UTF-8 kept, any byte that is not part of
// valid UTF-8 taken as the Latin-1 character of its value.
std::string JsonString(const std::string& text);

// A URI reference for a file name: '\' as '/', bytes other than letters,
// digits, "-._~/" percent-encoded; an absolute name as a file: URI.
std::string FileUri(const std::string& name);
