// The three output formats of the checker, all built from one list of
// findings with their related notes.
#include "check/report.h"

#include <vector>

#include "check/rules.h"
#include "source/utf8.h"

// Turns a flat list of diagnostics into text, JSON or SARIF. The text report walks the list as it
// stands; the other two first group it here, so that related notes nest under their finding. That
// rests on the order of the list, where notes come right after what they explain. The groups hold
// pointers into `diagnostics`, so the list must outlive them and must not change meanwhile.
// Summarize counts the same list, and its result is handed to the text and JSON reports.
std::vector<FindingGroup> GroupFindings(const DiagnosticList& diagnostics) {
  std::vector<FindingGroup> groups;
  for (const Diagnostic& diagnostic : diagnostics) {
    // A related note at the very start has no finding to join, so it opens a group of its own
    // instead of being lost.
    if (IsRelatedNote(diagnostic) && !groups.empty())
      groups.back().notes.push_back(&diagnostic);
    else
      groups.push_back(FindingGroup{&diagnostic, {}});
  }
  return groups;
}

namespace {

void PutEscapedUnit(std::string& out, unsigned unit) {
  out += "\\u00" + ShowByte(static_cast<unsigned char>(unit));
}

// `json` goes in as it is: text must have passed through JsonString or be quoted by the caller.
std::string Field(const char* name, const std::string& json) {
  return std::string("\"") + name + "\": " + json;
}

// "file", "line" and "column" of a place, for the JSON report.
std::string JsonPlace(const Diagnostic& diagnostic) {
  std::string place = Field("file", JsonString(diagnostic.file));
  if (diagnostic.line > 0)
    place += ", " + Field("line", std::to_string(diagnostic.line)) + ", " +
             Field("column", std::to_string(diagnostic.column));
  return place;
}

std::string SarifLocation(const Diagnostic& diagnostic) {
  const std::string uri = FileUri(diagnostic.file);
  std::string artifact = Field("uri", JsonString(uri));
  // A relative URI is resolved against SRCROOT, which SarifReport defines. The prefix test cannot
  // mistake a relative name for an absolute one, since FileUri encodes the colon of a name such as
  // "file:x".
  if (uri.compare(0, 5, "file:") != 0)
    artifact += ", " + Field("uriBaseId", "\"SRCROOT\"");
  std::string location = "\"physicalLocation\": {\"artifactLocation\": {" + artifact + "}";
  if (diagnostic.line > 0)
    location += ", \"region\": {" + Field("startLine", std::to_string(diagnostic.line)) + ", " +
                Field("startColumn", std::to_string(diagnostic.column)) + "}";
  return location + "}";
}

std::string SarifMessage(const std::string& text) {
  return "\"message\": {\"text\": " + JsonString(text) + "}";
}

std::string SarifRules() {
  std::string rules;
  // The rules must stay in the order of AllRules, because the ruleIndex in SarifResult points into
  // this array. "enabled" is written only when false, as SARIF takes true by default.
  for (const Rule& rule : AllRules()) {
    if (!rules.empty())
      rules += ",\n";
    rules += "            {" + Field("id", JsonString(rule.id)) +
             ", \"shortDescription\": {\"text\": " + JsonString(rule.description) +
             "}, \"defaultConfiguration\": {" +
             Field("level", std::string("\"") + SeverityName(rule.severity) + "\"") +
             (rule.onByDefault ? "" : ", \"enabled\": false") + "}}";
  }
  return rules;
}

std::string SarifResult(const FindingGroup& group) {
  const Diagnostic& finding = *group.finding;
  std::string result = "        {";
  // A finding without a rule gets neither member; one whose id is not in the table gets a ruleId
  // alone. Ids must be unique in AllRules, or a result would hold ruleIndex twice.
  if (!finding.rule.empty()) {
    result += Field("ruleId", JsonString(finding.rule)) + ", ";
    for (size_t i = 0; i < AllRules().size(); ++i)
      if (finding.rule == AllRules()[i].id)
        result += Field("ruleIndex", std::to_string(i)) + ", ";
  }
  result += Field("level", std::string("\"") + SeverityName(finding.severity) + "\"") + ", " +
            SarifMessage(finding.message) + ",\n          \"locations\": [{" +
            SarifLocation(finding) + "}]";
  if (!group.notes.empty()) {
    result += ",\n          \"relatedLocations\": [";
    for (size_t i = 0; i < group.notes.size(); ++i) {
      if (i > 0)
        result += ", ";
      result += "{" + Field("id", std::to_string(i + 1)) + ", " + SarifLocation(*group.notes[i]) +
                ", " + SarifMessage(group.notes[i]->message) + "}";
    }
    result += "]";
  }
  return result + "}";
}

}  // namespace

ReportSummary Summarize(const DiagnosticList& diagnostics, size_t files) {
  ReportSummary summary;
  summary.files = files;
  // Only notes are tested for being related: an error, its related note and a note of its own
  // count as one error and one note.
  for (const Diagnostic& diagnostic : diagnostics) {
    if (diagnostic.severity == Severity::kError)
      ++summary.errors;
    else if (diagnostic.severity == Severity::kWarning)
      ++summary.warnings;
    else if (!IsRelatedNote(diagnostic))
      ++summary.notes;
  }
  return summary;
}

std::string TextReport(const DiagnosticList& diagnostics, const ReportSummary& summary) {
  std::string out;
  // Related notes are printed in place, though the summary line does not count them.
  // FormatDiagnostic has to end its own line, as nothing is put between the entries.
  for (const Diagnostic& diagnostic : diagnostics)
    out += FormatDiagnostic(diagnostic);
  out += CountOf(summary.errors, "error", "errors") + ", " +
         CountOf(summary.warnings, "warning", "warnings") + " in " +
         CountOf(summary.files, "file", "files") + "\n";
  return out;
}

std::string JsonReport(const DiagnosticList& diagnostics, const ReportSummary& summary) {
  std::string out = "{\"findings\": [";
  const std::vector<FindingGroup> groups = GroupFindings(diagnostics);
  for (size_t i = 0; i < groups.size(); ++i) {
    const Diagnostic& finding = *groups[i].finding;
    // The comma goes before each group but the first, so none is left after the last, which JSON
    // forbids.
    out += i > 0 ? ",\n  {" : "\n  {";
    out += JsonPlace(finding) + ", " +
           Field("severity", std::string("\"") + SeverityName(finding.severity) + "\"") + ", " +
           Field("rule", JsonString(finding.rule)) + ", " +
           Field("message", JsonString(finding.message)) + ", \"related\": [";
    for (size_t j = 0; j < groups[i].notes.size(); ++j) {
      const Diagnostic& note = *groups[i].notes[j];
      out += (j > 0 ? ", {" : "{") + JsonPlace(note) + ", " +
             Field("message", JsonString(note.message)) + "}";
    }
    out += "]}";
  }
  out += groups.empty() ? "],\n" : "\n],\n";
  out += " \"summary\": {" + Field("errors", std::to_string(summary.errors)) + ", " +
         Field("warnings", std::to_string(summary.warnings)) + ", " +
         Field("notes", std::to_string(summary.notes)) + ", " +
         Field("files", std::to_string(summary.files)) + "}}\n";
  return out;
}

std::string SarifReport(const DiagnosticList& diagnostics, const std::string& version,
                        const std::string& baseUri) {
  // `version` is the tool's; the fixed "2.1.0" is the format's. The columnKind below tells readers
  // that columns count UTF-16 units, so the diagnostics' columns must be in that unit.
  std::string out =
      "{\n"
      "  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
      "  \"version\": \"2.1.0\",\n"
      "  \"runs\": [\n"
      "    {\n"
      "      \"tool\": {\n"
      "        \"driver\": {\n"
      "          \"name\": \"checkstrings\",\n"
      "          " +
      Field("version", JsonString(version)) +
      ",\n"
      "          \"rules\": [\n" +
      SarifRules() +
      "\n"
      "          ]\n"
      "        }\n"
      "      },\n"
      "      \"originalUriBaseIds\": {\"SRCROOT\": {" +
      Field("uri", JsonString(baseUri)) +
      "}},\n"
      "      \"columnKind\": \"utf16CodeUnits\",\n"
      "      \"results\": [";
  const std::vector<FindingGroup> groups = GroupFindings(diagnostics);
  for (size_t i = 0; i < groups.size(); ++i)
    out += (i > 0 ? ",\n" : "\n") + SarifResult(groups[i]);
  out += groups.empty() ? "]\n" : "\n      ]\n";
  out += "    }\n  ]\n}\n";
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    size_t next = at;
    char32_t character;
    // DecodeUtf8 moves `next` past one character. On failure the length is 0 and only one byte is
    // consumed, so the loop always advances and decoding resumes at the next byte. A valid
    // character of several bytes is copied whole by the last branch: C3 A9 has length 2.
    const size_t length = DecodeUtf8(text, next, character) ? next - at : 0;
    if (length == 0) {
      // Not UTF-8: the byte's Latin-1 character.
      PutEscapedUnit(out, byte);
      ++at;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      PutEscapedUnit(out, byte);
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out + "\"";
}

std::string FileUri(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\')
      c = '/';
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '/' &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  std::string prefix;
  if (!path.empty() && path[0] == '/')
    prefix = "file://";
  else if (drive)
    prefix = "file:///";
  std::string uri;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(path[i]);
    // A percent sign is encoded too, so "50%" becomes "50%25" and a name that already looks
    // encoded keeps its meaning.
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/' || (drive && i == 1);
    if (plain) {
      uri += static_cast<char>(byte);
    } else {
      uri += '%' + ShowByte(byte);
    }
  }
  return prefix + uri;
}
