// importstrings: takes translated PO or XLIFF files back into the source
// string files of their languages, changing only what the translations change.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/whole_file.h"
#include "interchange/command_line.h"
#include "interchange/import_merge.h"
#include "interchange/languages.h"
#include "interchange/po_file.h"
#include "interchange/source_view.h"
#include "interchange/xliff_file.h"
#include "source/encoding.h"
#include "cli/progress.h"

namespace {

const char kProgram[] = "importstrings";

struct Options {
  std::vector<std::string> files;
  std::string reference = "eng";
  std::string language;
  ImportOptions import;
  bool quiet = false;
};

Program ImportProgram(Options& options) {
  return Program{
      kProgram,
      "[options] FILE...",
      "Run in the strings folder: takes the translations of each PO or XLIFF FILE\n"
      "(told apart by content; - reads standard input) into strings.LANG, LANG from\n"
      "the file's own header or target-language. Only changed values are rewritten\n"
      "and missing identifiers added; everything else in strings.LANG stays byte\n"
      "for byte. A missing strings.LANG is made from the reference's layout.\n",
      {LanguageOption("reference", "the language translated from (default: eng)",
                      options.reference, "fre"),
       LanguageOption("lang", "import into strings.LANG, whatever the files say",
                      options.language, "fre"),
       FlagOption(0, "accept-stale",
                  "also take translations of reference texts that have\n"
                  "changed since the export",
                  options.import.acceptStale),
       FlagOption(0, "include-fuzzy", "also take fuzzy or needs-review translations",
                  options.import.includeFuzzy),
       FlagOption(0, "force", "also take translations whose placeholders differ",
                  options.import.force)},
      "Nothing is written when a FILE cannot be read. Progress goes to standard\n"
      "error when it is a terminal, the findings to standard error, the counts of\n"
      "each language to standard output.\n"
      "Exit status: 0 when every translation went in, 1 when some were not taken\n"
      "(reported), 2 for a usage error, an unreadable or malformed FILE, or a write\n"
      "error.\n",
      true};
}

// The files of the operands, or a usage error's message.
std::string TakeOperands(const Arguments& arguments, Options& options) {
  options.files = arguments.operands;
  options.quiet = arguments.quiet;
  if (options.files.empty())
    return "no translation file given";
  const size_t inputs = std::count(options.files.begin(), options.files.end(),
                                   std::string(kStandardInputOperand));
  if (inputs > 1)
    return "standard input (-) can be read only once";
  return "";
}

// XLIFF starts with markup (after a byte-order mark and white space); PO never does.
bool LooksLikeXml(const std::string& bytes) {
  size_t at = bytes.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0 ? kUtf8Mark.size() : 0;
  at = bytes.find_first_not_of(" \t\r\n", at);
  return at != std::string::npos && bytes[at] == '<';
}

// One translation file read, with the language it goes into.
struct Input {
  TranslationFile file;
  std::string language;
};

bool ReadInput(const std::string& path, const Options& options, Input& input,
               DiagnosticList& out) {
  std::string bytes;
  const std::string shown = ShownInputName(path);
  const FileStatus read = ReadWholeInput(path, bytes);
  if (!read) {
    out.push_back({shown, 0, 0, Severity::kError, "cannot read the file: " + read.reason});
    return false;
  }
  const bool ok = LooksLikeXml(bytes) ? ReadXliffFile(shown, bytes, input.file, out)
                                      : ReadPoFile(shown, bytes, input.file, out);
  if (!ok)
    return false;
  if (!CheckDuplicateUnits(input.file, out))
    return false;
  input.language = options.language;
  if (input.language.empty()) {
    input.language = ExtensionOfTag(input.file.language);
    if (input.language.empty()) {
      const std::string said = input.file.language.empty()
                                   ? "names no language"
                                   : "is for language '" + input.file.language + "'";
      out.push_back({shown, input.file.languageLine, input.file.languageColumn, Severity::kError,
                     "the file " + said +
                         ", which is none of en, fr, de, it, es; --lang names the strings file "
                         "to import into"});
      return false;
    }
  }
  if (input.language == options.reference) {
    out.push_back({shown, input.file.languageLine, input.file.languageColumn, Severity::kError,
                   "the file is for the reference language '" + options.reference +
                       "' itself; --lang names another"});
    return false;
  }
  return true;
}

// The current bytes of strings.LANG; false with `missing` set when there is none.
bool ReadTarget(const std::string& name, std::string& bytes, bool& missing, std::string& error) {
  const FileStatus read = ReadWholeFile(name, bytes);
  missing = read.missing;
  error = read.reason;
  return read || missing;
}

int Import(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  Progress progress(kProgram, options.quiet);
  const std::string referenceName = "strings." + options.reference;
  std::string bytes, error;
  progress.Step("reading " + referenceName);
  const FileStatus read = ReadWholeFile(referenceName, bytes);
  if (!read)
    return Failure(kProgram, "cannot read the reference '" + referenceName + "': " + read.reason);
  SourceView reference;
  ViewSource(bytes, reference);

  // Every file is read before anything is written.
  std::vector<Input> inputs(options.files.size());
  DiagnosticList problems;
  bool readable = true;
  for (size_t i = 0; i < options.files.size(); ++i) {
    progress.Step("reading " + ShownInputName(options.files[i]));
    readable = ReadInput(options.files[i], options, inputs[i], problems) && readable;
  }
  if (!readable) {
    ReportAll(problems);
    WriteError("importstrings: nothing written\n");
    return 2;
  }

  // Languages in the order the files name them; each file in turn on its language's text.
  std::vector<std::string> languages;
  for (const Input& input : inputs) {
    bool seen = false;
    for (const std::string& language : languages)
      seen = seen || language == input.language;
    if (!seen)
      languages.push_back(input.language);
  }
  bool notTaken = false;
  bool writeFailed = false;
  DiagnosticList findings;
  std::string summary;
  for (const std::string& language : languages) {
    const std::string targetName = "strings." + language;
    std::string original;
    bool missing = false;
    progress.Step("merging into " + targetName);
    if (!ReadTarget(targetName, original, missing, error)) {
      ReportAll(findings, options.quiet);
      return Failure(kProgram, "cannot read '" + targetName + "': " + error);
    }
    std::string current = original;
    bool exists = !missing;
    ImportCounts counts;
    for (const Input& input : inputs) {
      if (input.language != language)
        continue;
      SourceView target;
      if (exists)
        ViewSource(current, target);
      const size_t added = counts.added;
      std::string next = ImportUnits(reference, referenceName, exists ? &target : nullptr,
                                     input.file, options.import, counts, findings);
      // A new file is made only once something goes into it.
      if (exists || counts.added > added) {
        current = std::move(next);
        exists = true;
      }
    }
    notTaken = notTaken || counts.stale + counts.fuzzy + counts.skipped > 0;
    const bool changed = missing ? counts.added > 0 : current != original;
    if (changed) {
      progress.Step("writing " + targetName);
      std::string error;
      if (!WriteFileAtomically(targetName, current, error)) {
        findings.push_back({targetName, 0, 0, Severity::kError, "cannot write: " + error});
        writeFailed = true;
      }
    }
    summary += targetName + ": " + ShowCounts(counts) + "\n";
  }
  progress.Clear();
  ReportAll(findings, options.quiet);
  if (!options.quiet) {
    WriteTo(stdout, summary);
    std::fflush(stdout);
  }
  if (writeFailed)
    return 2;
  return notTaken ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, ImportProgram, Import);
}
