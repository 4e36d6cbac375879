// checkstrings: checks source string files and binary string tables before a
// build, and reports every finding as FILE:LINE:COL: severity: message, as
// JSON or as a SARIF log.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/diagnostic.h"
#include "base/whole_file.h"
#include "check/check_run.h"
#include "check/dump.h"
#include "check/languages.h"
#include "check/report.h"
#include "check/rules.h"
#include "cli/command_line.h"
#include "console/console.h"
#include "table/table_reader.h"
#include "version.h"

namespace {

const char kProgram[] = "checkstrings";

const char kHelp[] =
    "Usage: checkstrings [options] [FILE...]\n"
    "Checks source string files and binary string tables before a build, and each\n"
    "language against the reference language. A FILE may be a source or a table,\n"
    "told apart by its content, or a folder, checked as if run in it. Without FILE\n"
    "it checks every strings.* in the current folder as a source, and the table\n"
    "beside each (b + the source's name).\n"
    "\n"
    "Options:\n"
    "  --reference LANG    compare each language with strings.LANG beside it\n"
    "                      (default: eng)\n"
    "  --tables            every source must have a current table beside it: a\n"
    "                      missing or stale table is an error\n"
    "  --format FORMAT     text (default), json or sarif (SARIF 2.1.0)\n"
    "  --werror            count warnings as errors\n"
    "  --disable RULE,...  leave out these checks\n"
    "  --enable RULE,...   run these checks, also those that are off by default\n"
    "  --list-checks       list every check with its default severity\n"
    "  --same-ok FILE      identifiers (one a line) whose translation may be the\n"
    "                      same as the reference's text\n"
    "  --max-ratio N       longest translation, in reference lengths (default 3;\n"
    "                      references under 10 units count as 10)\n"
    "  --dump TABLE        write TABLE's entries as a source file (UTF-16) to\n"
    "                      standard output\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 without errors, 1 with errors (or warnings with --werror),\n"
    "2 for a usage or I/O error.\n";

struct Options {
  CheckOptions check;
  ReportFormat format = ReportFormat::kText;
  bool werror = false;
  bool tablesWanted = false;  // --tables
  bool help = false;
  bool version = false;
  bool listChecks = false;
  bool dump = false;
  std::string dumpTable;
  std::string sameOkFile;
  std::map<std::string, bool> ruleSwitches;  // --enable and --disable, the last one wins
};

// Sets the rules of "a,b,c" on or off; an unknown rule is a usage error.
std::string SwitchRules(const std::string& list, bool on, Options& options) {
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    const std::string id = list.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!FindRule(id))
      return "unknown check '" + id + "' (see --list-checks)";
    options.ruleSwitches[id] = on;
    if (comma == std::string::npos)
      return "";
    start = comma + 1;
  }
}

// The value of a single option, or the usage error's message.
std::string TakeOption(const std::string& name, const std::string& value, Options& options) {
  if (name == "--reference") {
    if (value.empty() || value.find_first_of("/\\") != std::string::npos)
      return "--reference needs a language extension such as eng, not '" + value + "'";
    options.check.reference = value;
    options.check.referenceGiven = true;
  } else if (name == "--dump") {
    options.dumpTable = value;
    options.dump = true;
  } else if (name == "--format") {
    if (value == "text")
      options.format = ReportFormat::kText;
    else if (value == "json")
      options.format = ReportFormat::kJson;
    else if (value == "sarif")
      options.format = ReportFormat::kSarif;
    else
      return "--format takes text, json or sarif, not '" + value + "'";
  } else if (name == "--disable" || name == "--enable") {
    return SwitchRules(value, name == "--enable", options);
  } else if (name == "--same-ok") {
    options.sameOkFile = value;
  } else if (name == "--max-ratio") {
    char* end = nullptr;
    double ratio = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(ratio > 0) || ratio > 1e6)
      return "--max-ratio needs a number above 0, not '" + value + "'";
    options.check.compare.quality.maxRatio = ratio;
  }
  return "";
}

// An empty result, or the usage error's message.
std::string ParseArguments(int argc, char** argv, Options& options) {
  // The options that take a value, and what it is.
  static const char* const kValued[][2] = {{"--reference", "a language"}, {"--dump", "a table"},
                                           {"--format", "a format"},      {"--disable", "a check"},
                                           {"--enable", "a check"},       {"--same-ok", "a file"},
                                           {"--max-ratio", "a number"}};
  CommonArguments common;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (TakeCommonArgument(argument, common))
      continue;
    if (argument == "--werror") {
      options.werror = true;
    } else if (argument == "--tables") {
      options.tablesWanted = true;
    } else if (argument == "--list-checks") {
      options.listChecks = true;
    } else {
      bool known = false;
      for (const auto& valued : kValued) {
        std::string value;
        std::string problem;
        if (!TakeOptionValue(argc, argv, i, valued[0], "", value, problem, valued[1]))
          continue;
        known = true;
        if (problem.empty())
          problem = TakeOption(valued[0], value, options);
        if (!problem.empty())
          return problem;
        break;
      }
      if (!known)
        return "unknown option '" + argument + "'";
    }
  }
  options.check.files = common.operands;
  options.help = common.help;
  options.version = common.version;
  if (options.dump && !options.check.files.empty())
    return "--dump takes one table and no other file";
  return "";
}

// The identifiers of a --same-ok file: one a line, with or without its STR_;
// blank lines and lines that start with '#' are left out, and so is the
// white space around each. False with the reason when it cannot be read.
bool ReadSameOk(const std::string& name, std::unordered_set<std::string>& identifiers,
                std::string& reason) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(name, bytes);
  if (!read) {
    reason = read.reason;
    return false;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#')
      continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    identifiers.insert(line);
    // Written as in the source file, with its STR_, it names the same identifier.
    if (line.compare(0, 4, "STR_") == 0)
      identifiers.insert(line.substr(4));
  }
  return true;
}

int Dump(const Options& options) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(options.dumpTable, bytes);
  if (!read)
    return Failure(kProgram, "cannot read '" + options.dumpTable + "': " + read.reason);
  EntryList table;
  std::string error;
  if (!ReadStringTable(bytes.data(), bytes.size(), table, error)) {
    WriteTo(stderr, options.dumpTable + ": error: not a valid table: " + error + "\n");
    return 1;
  }
  std::string source;
  std::string warning;
  if (!DumpSource(table, source, error, warning)) {
    WriteTo(stderr, options.dumpTable + ": error: " + error + "\n");
    return 1;
  }
  ConsoleInit();  // binary standard output: the text is UTF-16
  WriteTo(stdout, source);
  std::fflush(stdout);
  if (!warning.empty())
    WriteTo(stderr, options.dumpTable + ": warning: " + warning + "\n");
  return 0;
}

int ListChecks() {
  std::string out;
  for (const Rule& rule : AllRules()) {
    std::string line = rule.id;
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

bool RuleIsOn(const Options& options, const std::string& id) {
  auto chosen = options.ruleSwitches.find(id);
  if (chosen != options.ruleSwitches.end())
    return chosen->second;
  if (id == rules::kTableMissing && options.tablesWanted)
    return true;
  const Rule* rule = FindRule(id);
  return !rule || rule->onByDefault;
}

// Leaves out the findings of rules that are off, with their related notes,
// and gives each finding its severity: a stale table is an error with
// --tables, every warning with --werror.
DiagnosticList Applied(const Options& options, const DiagnosticList& diagnostics) {
  DiagnosticList shown;
  bool on = true;
  for (const Diagnostic& found : diagnostics) {
    if (!IsRelatedNote(found))
      on = found.rule.empty() || RuleIsOn(options, found.rule);
    if (!on)
      continue;
    shown.push_back(found);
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

int CheckFiles(Options& options) {
  std::string reason;
  if (!options.sameOkFile.empty() &&
      !ReadSameOk(options.sameOkFile, options.check.compare.sameOk, reason)) {
    return Failure(kProgram, "cannot read '" + options.sameOkFile + "': " + reason);
  }
  // Tables must be there: then also the table of a source named on the command line is checked.
  options.check.tables = RuleIsOn(options, rules::kTableMissing);
  const CheckResult result = RunChecks(options.check);
  for (const std::string& problem : result.ioErrors)
    WriteTo(stderr, "checkstrings: " + problem + "\n");
  const DiagnosticList shown = Applied(options, result.diagnostics);
  const ReportSummary summary = Summarize(shown, result.files);
  if (result.files == 0 && !result.ioErrors.empty() && shown.empty())
    return 2;
  std::string out;
  if (options.format == ReportFormat::kJson)
    out = JsonReport(shown, summary);
  else if (options.format == ReportFormat::kSarif)
    out = SarifReport(shown, kProjectVersion, CurrentFolderUri());
  else
    out = TextReport(shown, summary);
  WriteTo(stdout, out);
  std::fflush(stdout);
  if (!result.ioErrors.empty())
    return 2;
  return summary.errors > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string problem = ParseArguments(argc, argv, options);
  const int started = StartProgram(kProgram, kHelp, problem, options.help, options.version);
  if (started >= 0)
    return started;
  if (options.listChecks)
    return ListChecks();
  if (options.dump)
    return Dump(options);
  return CheckFiles(options);
}
