// checkstrings: checks source string files and binary string tables before a
// build, and reports every finding as FILE:LINE:COL: severity: message, as
// JSON, as a SARIF log or as a status page for a browser.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/diagnostic.h"
#include "base/whole_file.h"
#include "check/check_run.h"
#include "check/dump.h"
#include "check/html_report.h"
#include "check/languages.h"
#include "check/report.h"
#include "check/rules.h"
#include "check/statistics.h"
#include "cli/command_line.h"
#include "cli/progress.h"
#include "console/console.h"
#include "table/table_reader.h"
#include "version.h"

namespace {

// Checks string sources and tables, lists the rules, or turns one binary table back into a source
// file. CheckProgram ties the command line to a shared Options through callbacks that write into
// it, and Check then picks one mode from the finished Options. In the checking mode, CheckFiles
// turns the options into settings for RunChecks, passes the raw findings through Applied to drop
// and re-grade them, and only then counts and formats them. Each mode that produces data sends it
// through WriteOutput, whose false result becomes exit status 2.
const char kProgram[] = "checkstrings";

// The option callbacks hold references to this object, so it must stay in place for as long as the
// Program built from it is used.
struct Options {
  CheckOptions check;
  ReportFormat format = ReportFormat::kText;
  bool werror = false;
  bool tablesWanted = false;  // --tables
  bool listChecks = false;
  bool quiet = false;
  bool dump = false;
  bool statistics = false;  // --statistics
  std::string dumpTable;
  std::string sameOkFile;
  std::string output;  // -o: "" or "-" for standard output
  std::string date;    // --date: the page's date line, "" for now
  bool dateGiven = false;
  // A rule that is missing here was not mentioned on the command line, which differs from one set
  // to false; RuleIsOn then falls back to --tables and the rule's default.
  std::map<std::string, bool> ruleSwitches;  // --enable and --disable, the last one wins
};

// Sets the rules of "a,b,c" on or off; an unknown rule is a usage error.
std::string SwitchRules(const std::string& list, bool on, Options& options) {
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // When no comma is left, npos itself is the count, so substr takes the rest. For "a,b" the
    // first round has start 0 and comma 1 and takes "a"; the next has start 2 and no comma and
    // takes "b".
    const std::string id = list.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!FindRule(id))
      return "unknown check '" + id + "' (see --list-checks)";
    // Switches are stored as the list is read, so the names before an unknown one have already
    // taken effect when the error is returned.
    options.ruleSwitches[id] = on;
    if (comma == std::string::npos)
      return "";
    start = comma + 1;
  }
}

// Matches the whole value with case, and leaves the format as it was when nothing matches. Like
// the other option callbacks it returns "" for success and otherwise the message for the user.
std::string TakeFormat(const std::string& value, Options& options) {
  if (value == "text")
    options.format = ReportFormat::kText;
  else if (value == "json")
    options.format = ReportFormat::kJson;
  else if (value == "sarif")
    options.format = ReportFormat::kSarif;
  else if (value == "html")
    options.format = ReportFormat::kHtml;
  else
    return "--format takes text, json, sarif or html, not '" + value + "'";
  return "";
}

std::string TakeMaxRatio(const std::string& value, Options& options) {
  char* end = nullptr;
  double ratio = std::strtod(value.c_str(), &end);
  // The end pointer refuses trailing text, so "2.5" passes and "2.5x" does not. Writing !(ratio >
  // 0) instead of ratio <= 0 also refuses "nan", for which both comparisons are false, and the
  // upper bound refuses "inf".
  if (value.empty() || *end != '\0' || !(ratio > 0) || ratio > 1e6)
    return "--max-ratio needs a number above 0, not '" + value + "'";
  options.check.compare.quality.maxRatio = ratio;
  return "";
}

Program CheckProgram(Options& options) {
  // Makes the callback for --enable or --disable. The inner lambda copies `on`, a parameter that
  // is gone once this call returns, but refers to the caller's options, which live on.
  auto rules = [&options](bool on) {
    return [&options, on](const std::string& value) { return SwitchRules(value, on, options); };
  };
  return Program{
      kProgram,
      "[options] [FILE...]",
      "Checks source string files and binary string tables before a build, and each\n"
      "language against the reference language. A FILE may be a source or a table,\n"
      "told apart by its content, or a folder, checked as if run in it; - reads one\n"
      "file from standard input. Without FILE it checks every strings.* in the\n"
      "current folder as a source, and the table beside each (b + the source's name).\n"
      "Where translation-state.txt lies beside the sources, each translation is also\n"
      "compared with the reference text it was made for.\n",
      {LanguageOption("reference", "compare each language with strings.LANG beside it\n(default: eng)",
                      options.check.reference, "eng", &options.check.referenceGiven),
       FlagOption(0, "tables",
                  "every source must have a current table beside it: a\n"
                  "missing or stale table is an error",
                  options.tablesWanted),
       Option{0, "format", "FORMAT",
              "text (default), json, sarif (SARIF 2.1.0) or html: a\n"
              "page for a browser with each language's progress, the\n"
              "findings by rule and language, and every finding in a\n"
              "table that sorts and filters; one file that loads nothing",
              [&options](const std::string& value) { return TakeFormat(value, options); },
              "a format"},
       Option{'o', "output", "FILE",
              "write the findings (or the page, the statistics, the\n"
              "dump) to FILE in place of standard output; - is\n"
              "standard output",
              [&options](const std::string& value) {
                options.output = value;
                // A message that is not empty refuses the option, so the empty name stored just
                // before never reaches WriteOutput, where it would mean standard output.
                return value.empty() ? std::string("--output needs a file name") : std::string();
              },
              "a file name"},
       Option{0, "date", "TEXT", "the date line of --format html (default: now, in UTC)",
              [&options](const std::string& value) {
                options.date = value;
                // Kept apart from the text so that --date "" counts as given: the page then gets
                // an empty date in place of the current time.
                options.dateGiven = true;
                return std::string();
              },
              "a date"},
       FlagOption(0, "werror", "count warnings as errors", options.werror),
       Option{0, "disable", "RULE,...", "leave out these checks", rules(false), "a check"},
       Option{0, "enable", "RULE,...", "run these checks, also those that are off by default",
              rules(true), "a check"},
       FlagOption(0, "list-checks", "list every check with its default severity",
                  options.listChecks),
       FlagOption(0, "statistics",
                  "show, for each language, its strings and reference\n"
                  "words and how many are current, stale, untranslated\n"
                  "and unrecorded (text or json), in place of the findings",
                  options.statistics),
       TextOption(0, "same-ok", "FILE",
                  "identifiers (one a line) whose translation may be the\n"
                  "same as the reference's text",
                  options.sameOkFile, "a file"),
       Option{0, "max-ratio", "N",
              "longest translation, in reference lengths (default 3;\n"
              "references under 10 units count as 10)",
              [&options](const std::string& value) { return TakeMaxRatio(value, options); },
              "a number"},
       Option{0, "dump", "TABLE",
              "write TABLE's entries as a source file (UTF-16) to\n"
              "standard output; - reads the table from standard input",
              [&options](const std::string& value) {
                options.dumpTable = value;
                // The flag, not the name, selects the dump, so an empty table name still leads to
                // Dump and its read error.
                options.dump = true;
                return std::string();
              },
              "a table"}},
      "The findings (or the JSON or SARIF document, or the page) go to standard\n"
      "output or the file of -o, usage and I/O errors to standard error, and so\n"
      "does the progress while files are checked when standard error is a\n"
      "terminal. With -q only the errors (with their notes) are listed, without\n"
      "the count line.\n"
      "Exit status: 0 without errors, 1 with errors (or warnings with --werror),\n"
      "2 for a usage or I/O error or a malformed translation state; with\n"
      "--statistics 0, or 2 for those errors.\n",
      true};
}

// The files of the operands, or a usage error's message.
std::string TakeOperands(const Arguments& arguments, Options& options) {
  // Conflicts between options are tested here, when all of them are known, so the order in which
  // they were typed does not matter. An empty result means that the combination is accepted.
  options.check.files = arguments.operands;
  options.quiet = arguments.quiet;
  if (options.dump && !options.check.files.empty())
    return "--dump takes one table and no other file";
  // Two "-" operands would compete for one stream, and the second would find it already used up.
  const size_t inputs = std::count(options.check.files.begin(), options.check.files.end(),
                                   std::string(kStandardInputOperand));
  if (inputs > 1)
    return "standard input (-) can be read only once";
  if (options.statistics && (options.format == ReportFormat::kSarif ||
                             options.format == ReportFormat::kHtml))
    return "--statistics takes --format text or json";
  if (options.dateGiven && options.format != ReportFormat::kHtml)
    return "--date goes with --format html";
  return "";
}

// The identifiers of a --same-ok file: one a line, with or without its STR_;
// blank lines and lines that start with '#' are left out, and so is the
// white space around each. False with the reason when it cannot be read.
bool ReadSameOk(const std::string& name, std::unordered_set<std::string>& identifiers,
                std::string& reason) {
  // Adds to `identifiers` without clearing it; a name listed twice has no further effect, since it
  // is a set.
  std::string bytes;
  const FileStatus read = ReadWholeFile(name, bytes);
  if (!read) {
    reason = read.reason;
    return false;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // A last line without a line feed ends at the end of the data. `start` then becomes one past
    // the size, which ends the loop.
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // The carriage return counts as white space here, so files with CRLF line ends give the same
    // names.
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#')
      continue;
    // The second search cannot fail, because `first` has already found a character to keep. For "
    // STR_OK " first is 2 and the last kept index is 7, so the length is 7 + 1 - 2 = 6 and
    // "STR_OK" remains; both "STR_OK" and "OK" then enter the set.
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    identifiers.insert(line);
    // Written as in the source file, with its STR_, it names the same identifier.
    if (line.compare(0, 4, "STR_") == 0)
      identifiers.insert(line.substr(4));
  }
  return true;
}

// Writes `bytes` to the file of -o, atomically, or to standard output; else
// reports why it cannot and returns false.
bool WriteOutput(const Options& options, const std::string& bytes) {
  const bool toFile = !options.output.empty() && options.output != kStandardOutputOperand;
  std::string reason;
  const bool written = toFile ? WriteFileAtomically(options.output, bytes, reason)
                              : WriteStandardOutput(bytes, reason);
  // Without -o the output name is empty, so the message uses the standard output operand instead
  // of showing a blank name.
  if (!written)
    Failure(kProgram, "cannot write " +
                          ShownOutputName(toFile ? options.output : kStandardOutputOperand) +
                          ": " + reason);
  return written;
}

// A table that is malformed or cannot be written as source gives 1, the same status as errors
// found by a check, while output that cannot be written gives 2. Nothing is written until the
// whole source text has been built.
int Dump(const Options& options) {
  std::string bytes;
  const std::string name = ShownInputName(options.dumpTable);
  const FileStatus read = ReadWholeInput(options.dumpTable, bytes);
  if (!read)
    return Failure(kProgram, "cannot read '" + name + "': " + read.reason);
  EntryList table;
  std::string error;
  if (!ReadStringTable(bytes.data(), bytes.size(), table, error)) {
    WriteError(name + ": error: not a valid table: " + error + "\n");
    return 1;
  }
  std::string source;
  std::string warning;
  if (!DumpSource(table, source, error, warning)) {
    WriteError(name + ": error: " + error + "\n");
    return 1;
  }
  ConsoleInit();  // binary standard output: the text is UTF-16
  if (!WriteOutput(options, source))
    return 2;
  // Comes after the write, so it is shown only for a dump that was delivered. It does not change
  // the exit status, and -q hides it.
  if (!warning.empty() && !options.quiet)
    WriteError(name + ": warning: " + warning + "\n");
  return 0;
}

// Shows the built-in defaults; --enable, --disable and --tables have no influence on the list.
int ListChecks() {
  std::string out;
  for (const Rule& rule : AllRules()) {
    std::string line = rule.id;
    // resize pads a short id but would also cut a long one, so the width must exceed the longest
    // id. With 22 columns here and 14 for the severity, descriptions start after 36 characters.
    line.resize(22, ' ');
    std::string severity = SeverityName(rule.severity);
    if (!rule.onByDefault)
      severity += ", off";
    severity.resize(14, ' ');
    out += line + severity + rule.description + "\n";
  }
  WriteTo(stdout, out);
  return 0;
}

// The first answer wins: an explicit switch, then --tables for the missing-table rule, then the
// rule's default. Disabling that rule therefore holds even with --tables.
bool RuleIsOn(const Options& options, const std::string& id) {
  auto chosen = options.ruleSwitches.find(id);
  if (chosen != options.ruleSwitches.end())
    return chosen->second;
  if (id == rules::kTableMissing && options.tablesWanted)
    return true;
  const Rule* rule = FindRule(id);
  // An id that is not in the rule list counts as on, so its findings are shown, not silently
  // dropped.
  return !rule || rule->onByDefault;
}

// Leaves out the findings of rules that are off, with their related notes,
// and gives each finding its severity: a stale table is an error with
// --tables, every warning with --werror.
DiagnosticList Applied(const Options& options, const DiagnosticList& diagnostics) {
  DiagnosticList shown;
  // Carries the decision for a finding over to the notes after it, so notes must directly follow
  // their finding in the list. Notes before the first finding are kept.
  bool on = true;
  for (const Diagnostic& found : diagnostics) {
    // A finding without a rule has nothing to switch it off, so it stays.
    if (!IsRelatedNote(found))
      on = found.rule.empty() || RuleIsOn(options, found.rule);
    if (!on)
      continue;
    shown.push_back(found);
    // Refers to the copy just added, leaving the input untouched. It must not be used after the
    // next push_back, which may move the elements.
    Severity& severity = shown.back().severity;
    if (found.rule == rules::kTableStale && options.tablesWanted)
      severity = Severity::kError;
    if (severity == Severity::kWarning && options.werror)
      severity = Severity::kError;
  }
  return shown;
}

// The current folder as a file: URI ending in '/', for SARIF's relative names.
std::string CurrentFolderUri() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).generic_string();
  if (error)
    return "file:///";
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return FileUri(folder);
}

// The numbers of each language on standard output; false when it cannot take them.
bool ShowStatistics(const Options& options, const std::vector<LanguageStatistics>& languages) {
  // Every format but JSON would come out as text here; TakeOperands has already refused SARIF and
  // HTML together with --statistics.
  return WriteOutput(options, options.format == ReportFormat::kJson ? StatisticsJson(languages)
                                                                    : StatisticsText(languages));
}

// The folder that the page's header names: the one folder of the command
// line, or the current folder (with the files named, when there are any).
std::string ReportFolder(const std::vector<std::string>& files) {
  std::error_code error;
  if (files.size() == 1 && files[0] != kStandardInputOperand &&
      std::filesystem::is_directory(files[0], error)) {
    // Normalizing keeps a trailing slash, which leaves the path without a file name; parent_path
    // then removes it. In the folder /w, "src/../data/" becomes "/w/data/" and is returned as
    // "/w/data".
    std::filesystem::path folder = std::filesystem::absolute(files[0], error).lexically_normal();
    if (!error)
      return (folder.has_filename() ? folder : folder.parent_path()).string();
  }
  // Also reached when the single folder could not be made absolute. If the current folder cannot
  // be found either, the error overload gives an empty path and no exception is thrown.
  std::string folder = std::filesystem::current_path(error).string();
  for (size_t i = 0; i < files.size(); ++i)
    folder += (i == 0 ? ": " : ", ") + ShownInputName(files[i]);
  return folder;
}

// "2024-05-31 14:07 UTC".
std::string CurrentDate() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  char text[32];
  // The text takes 20 characters and its terminator, well within the 32 of the buffer. strftime
  // returns 0 when the result does not fit, and the buffer's content must not be used then.
  if (!utc || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", utc) == 0)
    return "";
  return text;
}

// The page input points at the findings, statistics and sources instead of copying them, so they
// must live until HtmlReport returns. CheckFiles asks RunChecks for the statistics and sources
// whenever the format is HTML.
std::string Page(const Options& options, const CheckResult& result, const DiagnosticList& shown,
                 const ReportSummary& summary) {
  HtmlReportInput page;
  page.folder = ReportFolder(options.check.files);
  page.reference = options.check.reference;
  page.date = options.dateGiven ? options.date : CurrentDate();
  page.version = kProjectVersion;
  page.findings = &shown;
  page.summary = summary;
  page.languages = &result.statistics;
  page.sources = &result.sources;
  return HtmlReport(page);
}

int CheckFiles(Options& options) {
  Progress progress(kProgram, options.quiet);
  // The callback refers to a local object, while `options` outlives this function, so it may be
  // called only until CheckFiles returns.
  options.check.progress = [&progress](const std::string& step) { progress.Step(step); };
  std::string reason;
  // Must come before RunChecks, which receives the accepted identifiers as part of its settings.
  if (!options.sameOkFile.empty() &&
      !ReadSameOk(options.sameOkFile, options.check.compare.sameOk, reason)) {
    return Failure(kProgram, "cannot read '" + options.sameOkFile + "': " + reason);
  }
  // Tables must be there: then also the table of a source named on the command line is checked.
  options.check.tables = RuleIsOn(options, rules::kTableMissing);
  const bool page = options.format == ReportFormat::kHtml;
  options.check.statistics = options.statistics || page;
  options.check.keepSources = page;
  // The translation state is requested when something will use it: the statistics, the page, or
  // either of the two rules about translations. With both rules off, a plain text run does not ask
  // for it.
  options.check.translationState = options.statistics || page ||
                                   RuleIsOn(options, rules::kStaleTranslation) ||
                                   RuleIsOn(options, rules::kUnrecordedTranslation);
  const CheckResult result = RunChecks(options.check);
  // Takes the progress display away before the problems below are written, since both go to
  // standard error.
  progress.Clear();
  for (const std::string& problem : result.ioErrors)
    Failure(kProgram, problem);
  for (const Diagnostic& error : result.stateErrors)
    WriteError(FormatDiagnostic(error));
  // Such problems do not stop the report; what could be checked is still written, and the status
  // becomes 2 afterwards.
  const bool failed = !result.ioErrors.empty() || !result.stateErrors.empty();
  // Returns before the findings are filtered or counted, so errors in the strings cannot make the
  // status 1 in this mode.
  if (options.statistics)
    return ShowStatistics(options, result.statistics) ? (failed ? 2 : 0) : 2;
  // Filtering precedes the summary so that the counts and the exit status agree with what is
  // shown, including warnings raised to errors.
  const DiagnosticList shown = Applied(options, result.diagnostics);
  const ReportSummary summary = Summarize(shown, result.files);
  // With no file checked and nothing to show, it leaves without writing an empty report, so an
  // existing file of -o keeps its content.
  if (result.files == 0 && !result.ioErrors.empty() && shown.empty())
    return 2;
  std::string out;
  // Only the text format heeds -q here; JSON, SARIF and the page still receive all the shown
  // findings.
  if (options.format == ReportFormat::kJson)
    out = JsonReport(shown, summary);
  else if (options.format == ReportFormat::kSarif)
    out = SarifReport(shown, kProjectVersion, CurrentFolderUri());
  else if (page)
    out = Page(options, result, shown, summary);
  else if (options.quiet)
    for (const Diagnostic& error : ErrorsOnly(shown))
      out += FormatDiagnostic(error);
  else
    out = TextReport(shown, summary);
  if (!WriteOutput(options, out))
    return 2;
  if (failed)
    return 2;
  // Warnings need no test of their own, because Applied has already made them errors under
  // --werror.
  return summary.errors > 0 ? 1 : 0;
}

// The operands are checked first, so a bad combination is a usage error even with --list-checks.
// After that the list wins over a dump, and a dump over checking.
int Check(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  if (options.listChecks)
    return ListChecks();
  if (options.dump)
    return Dump(options);
  return CheckFiles(options);
}

}  // namespace

int main(int argc, char** argv) {
  // Hands over two functions that work on the same Options: CheckProgram describes how to fill it,
  // and Check acts on the result and supplies the exit status.
  return RunProgram(argc, argv, CheckProgram, Check);
}
