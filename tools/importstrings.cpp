// importstrings: takes translated PO or XLIFF files back into the source
// string files of their languages, changing only what the translations change.
#include <algorithm>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/whole_file.h"
#include "interchange/command_line.h"
#include "interchange/file_output.h"
#include "interchange/import_merge.h"
#include "interchange/languages.h"
#include "interchange/source_view.h"
#include "source/utf8.h"
#include "interchange/translation_input.h"
#include "state/translation_state.h"
#include "cli/progress.h"

namespace {

// Reads translated PO or XLIFF files, merges their units into the strings file of each language
// and records which reference text each translation was made for. Import works in three stages: it
// reads and checks the inputs, their Targets and the state file, then merges in memory, then
// writes the strings files and last the state file. An error in the first stage ends the run with
// nothing written. With --record, Record takes over instead: it reads no translation file and
// changes only the records. Input and Target carry the data between the stages, and one
// DiagnosticList collects the findings.
const char kProgram[] = "importstrings";

struct Options {
  std::vector<std::string> files;
  std::string reference = "eng";
  std::string language;
  std::string record;  // --record LANG: the operands are identifiers
  ImportOptions import;
  bool quiet = false;
};

Program ImportProgram(Options& options) {
  return Program{
      kProgram,
      "[options] FILE...\n"
      "   or: importstrings [--reference eng] --record LANG [IDENTIFIER...]",
      "Run in the strings folder: takes the translations of each PO or XLIFF FILE\n"
      "(told apart by content; - reads standard input) into strings.LANG, LANG from\n"
      "the file's own header or target-language. Only changed values are rewritten\n"
      "and missing identifiers added; everything else in strings.LANG stays byte\n"
      "for byte. A missing strings.LANG is made from the reference's layout.\n"
      "translation-state.txt then records, for each translation taken (changed or\n"
      "not), the reference text that the file showed beside it.\n",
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
                  options.import.force),
       LanguageOption("record",
                      "read no FILE: record the translations of strings.LANG\n"
                      "(all, or the IDENTIFIERs named) as made for the\n"
                      "reference's text of today",
                      options.record, "fre")},
      "Nothing is written when a FILE cannot be read. Progress goes to standard\n"
      "error when it is a terminal, the findings to standard error, the counts of\n"
      "each language to standard output.\n"
      "Exit status: 0 when every translation went in (with --record: was\n"
      "recorded), 1 when some were not (reported), 2 for a usage error, an\n"
      "unreadable or malformed FILE or translation-state.txt, or a write error.\n",
      true};
}

// The files of the operands, or a usage error's message.
std::string TakeOperands(const Arguments& arguments, Options& options) {
  options.files = arguments.operands;
  options.quiet = arguments.quiet;
  // This mode takes the operands as identifiers, so the checks on files below are skipped. An
  // empty list is fine here and means every identifier of the reference.
  if (!options.record.empty()) {
    if (!options.language.empty() || options.import.acceptStale || options.import.includeFuzzy ||
        options.import.force)
      return "--record reads no translation file: --lang, --accept-stale, --include-fuzzy and "
             "--force do not go with it";
    if (options.record == options.reference)
      return "--record names a translation, not the reference '" + options.reference + "'";
    return "";
  }
  if (options.files.empty())
    return "no translation file given";
  const size_t inputs = std::count(options.files.begin(), options.files.end(),
                                   std::string(kStandardInputOperand));
  if (inputs > 1)
    return "standard input (-) can be read only once";
  return "";
}

// One translation file read, with the language it goes into.
struct Input {
  TranslationFile file;
  std::string language;
};

// Reads one file and settles the language it goes into. On failure the reason is in `out`;
// `input.language` stays empty when the file could not be read or named no known language, which
// Import relies on when it collects the targets.
bool ReadInput(const std::string& path, const Options& options, Input& input,
               DiagnosticList& out) {
  std::string bytes;
  const std::string shown = ShownInputName(path);
  const FileStatus read = ReadWholeInput(path, bytes);
  if (!read) {
    out.push_back({shown, 0, 0, Severity::kError, "cannot read the file: " + read.reason});
    return false;
  }
  if (!ReadTranslationFile(shown, bytes, input.file, out) || !CheckDuplicateUnits(input.file, out))
    return false;
  input.language = options.language;
  // --lang wins over what the file says, so a file without a usable language can still be
  // imported. Otherwise the file's tag is turned into an extension, such as fr into fre.
  if (input.language.empty()) {
    input.language = ExtensionOfTag(input.file.language);
    if (input.language.empty()) {
      const std::string said = input.file.language.empty()
                                   ? "names no language"
                                   : "is for language '" + input.file.language +
                                         "', which is none of en, fr, de, it, es";
      out.push_back({shown, input.file.languageLine, input.file.languageColumn, Severity::kError,
                     "the file " + said + "; --lang names the strings file to import into"});
      return false;
    }
  }
  // This holds for a language from --lang too. Importing into the reference would change the very
  // text that the translations are compared with.
  if (input.language == options.reference) {
    out.push_back({shown, input.file.languageLine, input.file.languageColumn, Severity::kError,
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
  SourceView view;  // of `original`
  ReplacedFile file;
  std::string bytes;  // after the import
  ImportCounts counts;
  MadeFor madeFor;  // of the translations taken
};

// Reads a target and checks that it may be written; false with the reason in `out`.
bool ReadTarget(Target& target, DiagnosticList& out) {
  auto refuse = [&](const std::string& problem) {
    out.push_back({target.name, 0, 0, Severity::kError, problem + "; it is not written to"});
    return false;
  };
  const FileStatus read = ReadWholeFile(target.name, target.original);
  // A missing file is no error: `view` stays empty, and Import makes the file once something goes
  // into it.
  target.missing = read.missing;
  if (!read && !read.missing)
    return refuse("cannot read it: " + read.reason);
  if (!target.missing) {
    ViewSource(target.original, target.view);
    const std::string problem = EncodingProblem(target.view);
    if (!problem.empty())
      return refuse(problem);
  }
  std::string problem;
  // Asked now, also for a file yet to be made, so that an unwritable target stops the run before
  // any other language has been written.
  if (!FindWritableFile(target.name, target.file, problem))
    return refuse(problem);
  return true;
}

// The summary line of a target.
std::string Summary(const Target& target, bool written, const std::string& writeError) {
  if (written)
    return target.name + ": " + ShowCounts(target.counts) + "\n";
  // Updates and additions did not reach the file, so they move out of the normal counts into
  // `lost`: with 3 updated and 2 added, both counts become 0 and the line ends by saying that 5
  // changes are not made.
  ImportCounts counts = target.counts;
  const size_t lost = counts.updated + counts.added;
  counts.updated = counts.added = 0;
  return target.name + ": " + ShowCounts(counts) + "; not written (" + writeError + "), so " +
         CountOf(lost, "change is", "changes are") + " not made\n";
}

// The records of what went into `target`'s language.
void RecordAll(const Target& target, TranslationState& state) {
  // Eight is the length of "strings.", so strings.fre gives fre. Import builds every target's name
  // with that prefix.
  const std::string language = StateLanguage(target.name.substr(8));
  for (const auto& made : target.madeFor)
    RecordText(state, language, made.first, made.second);
}

// Writes the state file when its records changed; false, reported in
// `findings`, when it cannot be written.
bool WriteChangedState(const TranslationState& state, const TranslationState& before,
                       Progress& progress, DiagnosticList& findings) {
  // `before` is a copy taken right after the state was read, ahead of the first RecordText. Equal
  // records mean that there is nothing to save, and the file is not touched.
  if (state.records == before.records)
    return true;
  const std::string path = StateFileIn("");
  progress.Step("writing " + path);
  std::string error;
  if (WriteStateFile(path, state, error))
    return true;
  findings.push_back({path, 0, 0, Severity::kError, "cannot write: " + error});
  return false;
}

// importstrings --record LANG [IDENTIFIER...]: the translations of
// strings.LANG recorded as made for the reference's text of today.
int Record(const Options& options) {
  const std::string referenceName = "strings." + options.reference;
  const std::string name = "strings." + options.record;
  SourceView reference, language;
  bool missing;
  std::string error;
  if (!ReadSourceFile(referenceName, reference, missing, error))
    return Failure(kProgram, "cannot read the reference '" + referenceName + "': " + error);
  if (!ReadSourceFile(name, language, missing, error))
    return Failure(kProgram, "cannot read '" + name + "': " + error);
  TranslationState state;
  DiagnosticList findings;
  if (!ReadStateFile(StateFileIn(""), state, findings)) {
    ReportAll(findings);
    return 2;
  }
  const TranslationState before = state;
  const DefinitionIndex inReference = IndexDefinitions(reference);
  const DefinitionIndex translated = IndexDefinitions(language);
  const std::string stateLanguage = StateLanguage(options.record);
  // Takes a definition of the reference and looks up its key in the translation. An absent or
  // empty value counts as untranslated and gives false. The text stored is the reference's, not
  // the translation, since the record says what the translation was made for.
  auto record = [&](const Definition& definition) {
    auto found = translated.find(definition.key);
    if (found == translated.end() || language.definitions[found->second].value.empty())
      return false;
    RecordText(state, stateLanguage, Utf8OfBytes(definition.key), Utf8OfUnits(definition.value));
    return true;
  };
  size_t recorded = 0;
  if (options.files.empty()) {
    // Each true adds 1. Identifiers without a translation are passed over silently here, so a
    // partly translated language adds no finding; only those named on the command line are warned
    // about.
    for (const auto& first : inReference)
      recorded += record(reference.definitions[first.second]);
  }
  for (const std::string& id : options.files) {
    std::string key;
    auto found = BytesOfUtf8(id, key) ? inReference.find(key) : inReference.end();
    if (found == inReference.end())
      findings.push_back({referenceName, 0, 0, Severity::kWarning,
                          "no identifier '" + id + "'; nothing recorded for it"});
    else if (!record(reference.definitions[found->second]))
      findings.push_back({name, 0, 0, Severity::kWarning,
                          "no translation of '" + id + "'; nothing recorded for it"});
    else
      ++recorded;
  }
  Progress progress(kProgram, options.quiet);
  const bool written = WriteChangedState(state, before, progress, findings);
  progress.Clear();
  ReportAll(findings, options.quiet);
  if (!written)
    return 2;
  std::string summaryError;
  if (!options.quiet &&
      !WriteStandardOutput(StateFileIn("") + ": " +
                               CountOf(recorded, "translation", "translations") + " of " + name +
                               " recorded as made for the text of " + referenceName + "\n",
                           summaryError))
    return Failure(kProgram, "cannot write the summary to standard output: " + summaryError);
  return findings.empty() ? 0 : 1;
}

int Import(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  if (!options.record.empty())
    return Record(options);
  Progress progress(kProgram, options.quiet);
  const std::string referenceName = "strings." + options.reference;
  progress.Step("reading " + referenceName);
  SourceView reference;
  bool missing;
  std::string error;
  if (!ReadSourceFile(referenceName, reference, missing, error))
    return Failure(kProgram, "cannot read the reference '" + referenceName + "': " + error);

  // Every file and every strings file it goes into is read and checked
  // before anything is written.
  std::vector<Input> inputs(options.files.size());
  DiagnosticList findings;
  bool readable = true;
  for (size_t i = 0; i < options.files.size(); ++i) {
    progress.Step("reading " + ShownInputName(options.files[i]));
    // ReadInput stands left of && so that it runs for each file even after one has failed, and a
    // single run reports the errors of all of them. The targets and the state file below are read
    // in the same way.
    readable = ReadInput(options.files[i], options, inputs[i], findings) && readable;
  }
  // Languages in the order the files name them.
  std::vector<Target> targets;
  for (const Input& input : inputs) {
    // An input whose language stayed empty counts as seen, or it would create a target named
    // "strings." with no language behind it.
    bool seen = input.language.empty();
    for (const Target& target : targets)
      seen = seen || target.name == "strings." + input.language;
    if (!seen) {
      targets.emplace_back();
      targets.back().name = "strings." + input.language;
    }
  }
  for (Target& target : targets) {
    progress.Step("reading " + target.name);
    readable = ReadTarget(target, findings) && readable;
  }
  TranslationState state;
  readable = ReadStateFile(StateFileIn(""), state, findings) && readable;
  if (!readable) {
    progress.Clear();
    ReportAll(findings);
    WriteError("importstrings: nothing written\n");
    return 2;
  }
  const TranslationState before = state;

  // Each file in turn on its language's text.
  bool notTaken = false;
  for (Target& target : targets) {
    progress.Step("merging into " + target.name);
    target.bytes = target.original;
    bool exists = !target.missing;
    bool viewed = true;  // target.view is of target.bytes
    for (const Input& input : inputs) {
      if ("strings." + input.language != target.name)
        continue;
      // The first file can use the view that ReadTarget made. For a later one the text may have
      // changed since, and merging into the old view would lose what the earlier file brought.
      // While the strings file does not exist, ImportUnits gets null instead.
      if (exists && !viewed)
        ViewSource(target.bytes, target.view);
      viewed = false;
      // The counts run on over all files of the target, so the value before this file is needed to
      // see whether it added anything. For a missing strings.ita, a first file that adds 0 leaves
      // `exists` false and its text is dropped; a second that takes the count from 0 to 4 makes
      // the file.
      const size_t added = target.counts.added;
      std::string next = ImportUnits(reference, referenceName, exists ? &target.view : nullptr,
                                     input.file, options.import, target.counts, target.madeFor,
                                     findings);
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
    // An existing file is judged by its bytes, not by the counts, and stays untouched when they
    // are equal. A missing one needs at least one addition, as without it there is no text to
    // write.
    const bool changed = target.missing ? target.counts.added > 0 : target.bytes != target.original;
    std::string writeError;
    if (changed)
      progress.Step("writing " + target.name);
    // An unchanged target counts as written, so that RecordAll below still runs: a translation
    // taken that was already in the file is recorded as well. A write that fails does not end the
    // loop, and the other languages still get theirs.
    const bool written = !changed || ReplaceFileAtomically(target.file, target.bytes, writeError);
    if (!written) {
      findings.push_back({target.name, 0, 0, Severity::kError,
                          "cannot write: " + writeError +
                              (target.missing ? "" : "; it is as it was")});
      writeFailed = true;
    }
    summary += Summary(target, written, writeError);
    // After a failed write the records would otherwise vouch for translations that did not reach
    // the file.
    if (written)
      RecordAll(target, state);
  }
  // Comes after the strings files, so that the saved records do not run ahead of them. It stands
  // left of || so that it runs even when one of those writes failed, because the languages that
  // went through still need their records.
  writeFailed = !WriteChangedState(state, before, progress, findings) || writeFailed;
  progress.Clear();
  ReportAll(findings, options.quiet);
  std::string summaryError;
  if (!options.quiet && !WriteStandardOutput(summary, summaryError))
    return Failure(kProgram, "cannot write the summary to standard output: " + summaryError);
  // A failed write outranks translations not taken: with both, the status is 2.
  if (writeFailed)
    return 2;
  // Unlike Record, this goes by the counts of stale, fuzzy and skipped units, so a finding outside
  // those counts does not raise the status.
  return notTaken ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, ImportProgram, Import);
}
