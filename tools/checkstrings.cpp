// checkstrings: checks source string files and binary string tables before a
// build, and reports every finding as FILE:LINE:COL: severity: message.
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "check/diagnostic.h"
#include "check/dump.h"
#include "check/identifiers.h"
#include "check/languages.h"
#include "check/source_check.h"
#include "check/table_check.h"
#include "console/console.h"
#include "driver/listing.h"
#include "source/source_file.h"
#include "source/whole_file.h"
#include "table/key_fold.h"
#include "table/table_reader.h"
#include "version.h"

namespace {


const char kHelp[] =
    "Usage: checkstrings [options] [FILE...]\n"
    "Checks source string files and binary string tables, told apart by their\n"
    "content. Without FILE it checks every strings.* in the current folder and\n"
    "the table beside each (b + the source's name).\n"
    "\n"
    "Options:\n"
    "  --reference LANG  compare each language with strings.LANG beside it\n"
    "                    (default: eng, when strings.eng is there)\n"
    "  --werror          count warnings as errors\n"
    "  --dump TABLE      write TABLE's entries as a source file (UTF-16) to\n"
    "                    standard output\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 without errors, 1 with errors, 2 for a usage or I/O error.\n";

struct Options {
  std::vector<std::string> files;
  std::string reference = "eng";
  bool referenceGiven = false;
  bool werror = false;
  bool help = false;
  bool version = false;
  bool dump = false;
  std::string dumpTable;
};

// One checked file: a source or a table, with its findings.
struct CheckedFile {
  std::string name;
  bool isTable = false;
  CheckedSource source;
  DiagnosticList diagnostics;
  bool hasTable = false;  // a source with its table beside it
  bool repeated = false;  // a table already checked beside its source
  DiagnosticList tableDiagnostics;
};

void Write(const std::string& text, FILE* stream) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int UsageError(const std::string& message) {
  Write("checkstrings: " + message + "\nTry 'checkstrings --help'.\n", stderr);
  return 2;
}

// An empty result, or the usage error's message.
std::string ParseArguments(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--werror") {
      options.werror = true;
    } else if (argument == "--reference" || argument.compare(0, 12, "--reference=") == 0) {
      std::string language;
      if (argument.size() > 11) {
        language = argument.substr(12);
      } else if (i + 1 < argc) {
        language = argv[++i];
      } else {
        return "--reference needs a language";
      }
      if (language.empty() || language.find_first_of("/\\") != std::string::npos)
        return "--reference needs a language extension such as eng, not '" + language + "'";
      options.reference = language;
      options.referenceGiven = true;
    } else if (argument == "--dump" || argument.compare(0, 7, "--dump=") == 0) {
      if (argument.size() > 6) {
        options.dumpTable = argument.substr(7);
      } else if (i + 1 < argc) {
        options.dumpTable = argv[++i];
      } else {
        return "--dump needs a table";
      }
      options.dump = true;
    } else {
      return "unknown option '" + argument + "'";
    }
  }
  if (options.dump && !options.files.empty())
    return "--dump takes one table and no other file";
  return "";
}

// The whole file, read through the same open as buildstrings' (regular files only).
bool ReadAllBytes(const std::string& name, std::string& bytes) {
  std::string error;
  return ReadWholeFile(name, bytes, error);
}

// The text of a source file as buildstrings loads it.
bool LoadText(const std::string& name, TextBlock& text) {
  FILE* stream = OpenSourceFile(name);
  return stream && LoadSourceFile(stream, text);
}

bool IsTableBytes(const std::string& bytes) {
  return bytes.compare(0, 4, "FCOL") == 0;
}

// Both separators, so that Windows paths work too.
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// "dir/" of "dir/strings.eng", "" of "strings.eng".
std::string DirectoryOf(const std::string& path) {
  size_t at = path.size();
  while (at > 0 && !IsSeparator(path[at - 1]))
    --at;
  return path.substr(0, at);
}

std::string BaseName(const std::string& path) {
  return path.substr(DirectoryOf(path).size());
}

// Checks the source `name`; false when it cannot be read.
bool CheckSourceFile(const std::string& name, const std::string& bytes, CheckedFile& file) {
  TextBlock text;
  if (!LoadText(name, text))
    return false;
  file.name = name;
  file.isTable = false;
  CheckSource(name, bytes.size(), bytes.substr(0, 2), std::move(text), file.source,
              file.diagnostics);
  return true;
}

int Dump(const Options& options) {
  std::string bytes;
  if (!ReadAllBytes(options.dumpTable, bytes)) {
    Write("checkstrings: cannot read '" + options.dumpTable + "'\n", stderr);
    return 2;
  }
  EntryList table;
  std::string error;
  if (!ReadStringTable(bytes.data(), bytes.size(), table, error)) {
    Write(options.dumpTable + ": error: not a valid table: " + error + "\n", stderr);
    return 1;
  }
  std::string source;
  std::string warning;
  if (!DumpSource(table, source, error, warning)) {
    Write(options.dumpTable + ": error: " + error + "\n", stderr);
    return 1;
  }
  ConsoleInit();  // binary standard output: the text is UTF-16
  Write(source, stdout);
  std::fflush(stdout);
  if (!warning.empty())
    Write(options.dumpTable + ": warning: " + warning + "\n", stderr);
  return 0;
}

struct Run {
  const Options& options;
  std::vector<CheckedFile> files;
  std::deque<CheckedSource> references;  // read for the comparison only, not reported
  bool ioError = false;

  void CannotRead(const std::string& name) {
    Write("checkstrings: cannot read '" + name + "'\n", stderr);
    ioError = true;
  }

  void Add(const std::string& name) {
    std::string bytes;
    if (!ReadAllBytes(name, bytes)) {
      CannotRead(name);
      return;
    }
    CheckedFile file;
    if (IsTableBytes(bytes)) {
      file.name = name;
      file.isTable = true;
      files.push_back(file);
    } else if (CheckSourceFile(name, bytes, file)) {
      files.push_back(file);
    } else {
      CannotRead(name);
    }
  }

  // The checked source of `name`, or of the same name in letter case folded.
  const CheckedSource* FindChecked(const std::string& name) const {
    for (const CheckedFile& file : files)
      if (!file.isTable && DirectoryOf(file.name) == DirectoryOf(name) &&
          FoldKey(BaseName(file.name)) == FoldKey(BaseName(name)))
        return &file.source;
    for (const CheckedSource& source : references)
      if (source.name == name)
        return &source;
    return nullptr;
  }

  // A source that is not among the checked files, read without its findings.
  const CheckedSource* ReadQuietly(const std::string& name) {
    std::string bytes;
    if (!ReadAllBytes(name, bytes) || IsTableBytes(bytes))
      return nullptr;
    CheckedFile file;
    if (!CheckSourceFile(name, bytes, file))
      return nullptr;
    references.push_back(file.source);
    return &references.back();
  }

  const CheckedSource* SourceNamed(const std::string& name) {
    const CheckedSource* found = FindChecked(name);
    return found ? found : ReadQuietly(name);
  }

  void CompareLanguages() {
    std::vector<std::string> missing;
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].isTable)
        continue;
      const std::string wanted = DirectoryOf(files[i].name) + "strings." + options.reference;
      const CheckedSource* reference = SourceNamed(wanted);
      if (!reference) {
        bool reported = false;
        for (const std::string& name : missing)
          reported = reported || name == wanted;
        if (options.referenceGiven && !reported) {
          Write("checkstrings: no reference file '" + wanted + "'\n", stderr);
          ioError = true;
          missing.push_back(wanted);
        }
        continue;
      }
      if (reference != &files[i].source) {
        CompareWithReference(*reference, files[i].source, files[i].diagnostics);
        SortByPosition(files[i].diagnostics);
      }
    }
  }

  // The table beside each source, and each table given with the source beside it.
  void CheckTables() {
    std::vector<std::string> checked;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string name = files[i].name;
      std::string tableName = name;
      std::string sourceName = name;
      if (files[i].isTable) {
        std::string base = BaseName(name);
        const bool besideSource = !base.empty() && (base[0] == 'b' || base[0] == 'B') &&
                                  FoldKey(base.substr(1, 8)) == "strings.";
        sourceName = besideSource ? DirectoryOf(name) + base.substr(1) : "";
      } else {
        tableName = DirectoryOf(name) + "b" + BaseName(name);
      }
      bool seen = false;
      for (const std::string& table : checked)
        seen = seen || table == tableName;
      if (seen) {
        files[i].repeated = files[i].isTable;
        continue;
      }
      std::string bytes;
      if (!ReadAllBytes(tableName, bytes)) {
        if (files[i].isTable)
          CannotRead(tableName);
        continue;
      }
      checked.push_back(tableName);
      const CheckedSource* source = sourceName.empty() ? nullptr : SourceNamed(sourceName);
      if (files[i].isTable) {
        CheckTable(tableName, bytes, source, files[i].diagnostics);
      } else {
        files[i].hasTable = true;
        CheckTable(tableName, bytes, source, files[i].tableDiagnostics);
      }
    }
  }
};

int CheckFiles(const Options& options) {
  std::vector<std::string> names = options.files;
  if (names.empty() && !ListSourceFiles(names)) {
    Write("checkstrings: no strings.* files in the current folder\n", stderr);
    return 2;
  }
  Run run{options, {}, {}, false};
  for (const std::string& name : names)
    run.Add(name);
  run.CompareLanguages();
  run.CheckTables();

  std::string out;
  size_t errors = 0;
  size_t warnings = 0;
  size_t fileCount = 0;
  auto report = [&](const DiagnosticList& diagnostics) {
    for (const Diagnostic& found : diagnostics) {
      Diagnostic shown = found;
      if (shown.severity == Severity::kWarning && options.werror)
        shown.severity = Severity::kError;
      if (shown.severity == Severity::kError)
        ++errors;
      else if (shown.severity == Severity::kWarning)
        ++warnings;
      out += FormatDiagnostic(shown);
    }
  };
  // A table checked beside its source is reported right after it.
  for (const CheckedFile& file : run.files) {
    if (file.repeated)
      continue;
    report(file.diagnostics);
    report(file.tableDiagnostics);
    fileCount += file.hasTable ? 2 : 1;
  }
  out += CountOf(errors, "error", "errors") + ", " + CountOf(warnings, "warning", "warnings") +
         " in " + CountOf(fileCount, "file", "files") + "\n";
  Write(out, stdout);
  std::fflush(stdout);
  if (run.ioError)
    return 2;
  return errors > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem = ParseArguments(argc, argv, options);
  if (!problem.empty())
    return UsageError(problem);
  if (options.help) {
    Write(kHelp, stdout);
    return 0;
  }
  if (options.version) {
    Write(std::string("checkstrings ") + kProjectVersion + "\n", stdout);
    return 0;
  }
  if (options.dump)
    return Dump(options);
  return CheckFiles(options);
}
