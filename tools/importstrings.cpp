// importstrings: takes translated PO or XLIFF files back into the source
// string files of their languages, changing only what the translations change.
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

namespace {

const char kHelp[] =
    "Usage: importstrings [options] FILE...\n"
    "Run in the strings folder: takes the translations of each PO or XLIFF FILE\n"
    "(told apart by content) into strings.LANG, LANG from the file's own header\n"
    "or target-language. Only changed values are rewritten and missing\n"
    "identifiers added; everything else in strings.LANG stays byte for byte. A\n"
    "missing strings.LANG is made from the reference's layout.\n"
    "\n"
    "Options:\n"
    "  --reference LANG  the language translated from (default: eng)\n"
    "  --lang LANG       import into strings.LANG, whatever the files say\n"
    "  --accept-stale    also take translations of reference texts that have\n"
    "                    changed since the export\n"
    "  --include-fuzzy   also take fuzzy or needs-review translations\n"
    "  --force           also take translations whose placeholders differ\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Nothing is written when a FILE cannot be read. Exit status: 0 when every\n"
    "translation went in, 1 when some were not taken (reported), 2 for a usage\n"
    "error, an unreadable or malformed FILE, or a write error.\n";

struct Options {
  std::vector<std::string> files;
  std::string reference = "eng";
  std::string language;
  ImportOptions import;
  CommonArguments common;  // the files, --help, --version
};

const char kProgram[] = "importstrings";

int Fail(const std::string& message) {
  return ::Failure(kProgram, message);
}

std::string ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string problem;
    if (TakeCommonArgument(argument, options.common)) {
      continue;
    } else if (argument == "--accept-stale") {
      options.import.acceptStale = true;
    } else if (argument == "--include-fuzzy") {
      options.import.includeFuzzy = true;
    } else if (argument == "--force") {
      options.import.force = true;
    } else if (TakeOptionValue(argc, argv, i, "--reference", "", options.reference, problem) ||
               TakeOptionValue(argc, argv, i, "--lang", "", options.language, problem)) {
      if (!problem.empty())
        return problem;
      const std::string& language =
          argument.compare(0, 5, "--ref") == 0 ? options.reference : options.language;
      if (!IsLanguageExtension(language))
        return argument.substr(0, argument.find('=')) +
               " needs a language extension such as fre, not '" + language + "'";
    } else {
      return "unknown option '" + argument + "'";
    }
  }
  options.files = options.common.operands;
  if (!options.common.help && !options.common.version && options.files.empty())
    return "no translation file given";
  return "";
}

// XLIFF starts with markup (after a byte-order mark and white space); PO never does.
bool LooksLikeXml(const std::string& bytes) {
  size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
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
  const FileStatus read = ReadWholeFile(path, bytes);
  if (!read) {
    out.push_back({path, 0, 0, Severity::kError, "cannot read the file: " + read.reason});
    return false;
  }
  const bool ok = LooksLikeXml(bytes) ? ReadXliffFile(path, bytes, input.file, out)
                                      : ReadPoFile(path, bytes, input.file, out);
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
      out.push_back({path, input.file.languageLine, input.file.languageColumn, Severity::kError,
                     "the file " + said +
                         ", which is none of en, fr, de, it, es; --lang names the strings file "
                         "to import into"});
      return false;
    }
  }
  if (input.language == options.reference) {
    out.push_back({path, input.file.languageLine, input.file.languageColumn, Severity::kError,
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

int Import(const Options& options) {
  const std::string referenceName = "strings." + options.reference;
  std::string bytes, error;
  const FileStatus read = ReadWholeFile(referenceName, bytes);
  if (!read)
    return Fail("cannot read the reference '" + referenceName + "': " + read.reason);
  SourceView reference;
  ViewSource(bytes, reference);

  // Every file is read before anything is written.
  std::vector<Input> inputs(options.files.size());
  DiagnosticList problems;
  bool readable = true;
  for (size_t i = 0; i < options.files.size(); ++i)
    readable = ReadInput(options.files[i], options, inputs[i], problems) && readable;
  if (!readable) {
    ReportAll(problems);
    WriteTo(stderr, "importstrings: nothing written\n");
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
    if (!ReadTarget(targetName, original, missing, error)) {
      ReportAll(findings);
      return Fail("cannot read '" + targetName + "': " + error);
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
      std::string error;
      if (!WriteFileAtomically(targetName, current, error)) {
        findings.push_back({targetName, 0, 0, Severity::kError, "cannot write: " + error});
        writeFailed = true;
      }
    }
    summary += targetName + ": " + ShowCounts(counts) + "\n";
  }
  ReportAll(findings);
  WriteTo(stdout, summary);
  std::fflush(stdout);
  if (writeFailed)
    return 2;
  return notTaken ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string problem = ParseArguments(argc, argv, options);
  const int started = StartProgram(kProgram, kHelp, problem, options.common.help,
                                   options.common.version);
  return started >= 0 ? started : Import(options);
}
