// importstrings: takes translated PO or XLIFF files back into the source
// string files of their languages, changing only what the translations change.
#include <cstdio>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/whole_file.h"
#include "interchange/command_line.h"
#include "interchange/file_output.h"
#include "interchange/import_merge.h"
#include "interchange/languages.h"
#include "interchange/source_view.h"
#include "interchange/translation_input.h"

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
  if (!ReadTranslationFile(path, bytes, input.file, out) || !CheckDuplicateUnits(input.file, out))
    return false;
  input.language = options.language;
  if (input.language.empty()) {
    input.language = ExtensionOfTag(input.file.language);
    if (input.language.empty()) {
      const std::string said = input.file.language.empty()
                                   ? "names no language"
                                   : "is for language '" + input.file.language +
                                         "', which is none of en, fr, de, it, es";
      out.push_back({path, input.file.languageLine, input.file.languageColumn, Severity::kError,
                     "the file " + said + "; --lang names the strings file to import into"});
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

// A language's strings file: what it holds now, and where a new version goes.
struct Target {
  std::string name;      // strings.LANG
  bool missing = false;  // made new from the reference's layout
  std::string original;
  ReplacedFile file;
  std::string bytes;  // after the import
  ImportCounts counts;
};

// Reads a target and checks that it may be written; false with the reason in `out`.
bool ReadTarget(Target& target, DiagnosticList& out) {
  auto refuse = [&](const std::string& problem) {
    out.push_back({target.name, 0, 0, Severity::kError, problem + "; it is not written to"});
    return false;
  };
  const FileStatus read = ReadWholeFile(target.name, target.original);
  target.missing = read.missing;
  if (!read && !read.missing)
    return refuse("cannot read it: " + read.reason);
  if (!target.missing) {
    SourceView view;
    ViewSource(target.original, view);
    const std::string problem = EncodingProblem(view);
    if (!problem.empty())
      return refuse(problem);
  }
  std::string problem;
  if (!FindWritableFile(target.name, target.file, problem))
    return refuse(problem);
  return true;
}

// The summary line of a target.
std::string Summary(const Target& target, bool written, const std::string& writeError) {
  if (written)
    return target.name + ": " + ShowCounts(target.counts) + "\n";
  ImportCounts counts = target.counts;
  const size_t lost = counts.updated + counts.added;
  counts.updated = counts.added = 0;
  return target.name + ": " + ShowCounts(counts) + "; not written (" + writeError + "), so " +
         CountOf(lost, "change is", "changes are") + " not made\n";
}

int Import(const Options& options) {
  const std::string referenceName = "strings." + options.reference;
  SourceView reference;
  bool missing;
  std::string error;
  if (!ReadSourceFile(referenceName, reference, missing, error))
    return Fail("cannot read the reference '" + referenceName + "': " + error);

  // Every file and every strings file it goes into is read and checked
  // before anything is written.
  std::vector<Input> inputs(options.files.size());
  DiagnosticList findings;
  bool readable = true;
  for (size_t i = 0; i < options.files.size(); ++i)
    readable = ReadInput(options.files[i], options, inputs[i], findings) && readable;
  // Languages in the order the files name them.
  std::vector<Target> targets;
  for (const Input& input : inputs) {
    bool seen = input.language.empty();
    for (const Target& target : targets)
      seen = seen || target.name == "strings." + input.language;
    if (!seen) {
      targets.emplace_back();
      targets.back().name = "strings." + input.language;
    }
  }
  for (Target& target : targets)
    readable = ReadTarget(target, findings) && readable;
  if (!readable) {
    ReportAll(findings);
    WriteTo(stderr, "importstrings: nothing written\n");
    return 2;
  }

  // Each file in turn on its language's text.
  bool notTaken = false;
  for (Target& target : targets) {
    target.bytes = target.original;
    bool exists = !target.missing;
    for (const Input& input : inputs) {
      if ("strings." + input.language != target.name)
        continue;
      SourceView view;
      if (exists)
        ViewSource(target.bytes, view);
      const size_t added = target.counts.added;
      std::string next = ImportUnits(reference, referenceName, exists ? &view : nullptr,
                                     input.file, options.import, target.counts, findings);
      // A new file is made only once something goes into it.
      if (exists || target.counts.added > added) {
        target.bytes = std::move(next);
        exists = true;
      }
    }
    const ImportCounts& counts = target.counts;
    notTaken = notTaken || counts.stale + counts.fuzzy + counts.skipped > 0;
  }

  bool writeFailed = false;
  std::string summary;
  for (const Target& target : targets) {
    const bool changed = target.missing ? target.counts.added > 0 : target.bytes != target.original;
    std::string writeError;
    const bool written = !changed || ReplaceFileAtomically(target.file, target.bytes, writeError);
    if (!written) {
      findings.push_back({target.name, 0, 0, Severity::kError,
                          "cannot write: " + writeError +
                              (target.missing ? "" : "; it is as it was")});
      writeFailed = true;
    }
    summary += Summary(target, written, writeError);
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
