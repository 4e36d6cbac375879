// exportstrings: writes one language's strings, beside the reference's
// texts, as a PO or XLIFF file for translators.
#include <cstdio>
#include <string>

#include "base/atomic_file.h"
#include "base/whole_file.h"
#include "interchange/command_line.h"
#include "interchange/export_catalog.h"
#include "interchange/file_output.h"
#include "interchange/languages.h"
#include "interchange/po_file.h"
#include "interchange/source_view.h"
#include "interchange/xliff_file.h"
#include "state/translation_state.h"
#include "cli/progress.h"

namespace {

// Gathers the strings of one language and the reference into a catalog, then writes it as a PO or
// XLIFF file or merges it into the file already there. RunProgram fills Options through the table
// that ExportProgram builds, then Export does the work in one pass. The output path is settled
// first; then the reference, the language and the translation state are read, and the catalog is
// built, marked and narrowed. The bytes are made complete in memory before the single write at the
// end, so a failure in making them changes no file.
const char kProgram[] = "exportstrings";

struct Options {
  std::string language;
  std::string reference = "eng";
  std::string format;  // "", "po" or "xliff"
  std::string output;
  bool isTemplate = false;
  bool overwrite = false;
  unsigned only = 0;  // the states --only names; 0: every unit
  bool quiet = false;
};

// The setters written out in the table hold references to `options`, so that object has to outlive
// the returned Program. They return an empty string to accept a value and otherwise the message
// that refuses it.
Program ExportProgram(Options& options) {
  return Program{
      kProgram,
      "[options] LANG",
      "Run in the strings folder: writes the strings of strings.LANG, each beside the\n"
      "reference's text, as one file for translation tools. Identifiers that\n"
      "strings.LANG lacks go out untranslated; those the reference lacks go out as\n"
      "obsolete units. A translation made for an earlier reference text (by\n"
      "translation-state.txt) goes out as needing work, beside that text.\n"
      "A file that exists already is updated as msgmerge updates it: the\n"
      "translators' comments, flags and translations stay, new units are added,\n"
      "and units that the reference dropped are kept as obsolete.\n",
      {Option{0, "format", "po|xliff",
              "the file's format (default: from the -o extension\n"
              ".po, .pot, .xlf or .xliff; else po)",
              [&options](const std::string& value) {
                options.format = value;
                return value == "po" || value == "xliff"
                           ? std::string()
                           : "--format takes po or xliff, not '" + value + "'";
              }},
       LanguageOption("reference", "the language translated from (default: eng)",
                      options.reference, "eng"),
       FlagOption(0, "template",
                  "a template from the reference alone: a POT, or an XLIFF\n"
                  "without targets; LANG may then be left out",
                  options.isTemplate),
       Option{0, "only", "STATE,...",
              "write only the units in these states: untranslated,\n"
              "stale (translated for an earlier reference text),\n"
              "fuzzy (going out as needing work) and translated;\n"
              "a file updated keeps the units it holds",
              [&options](const std::string& value) {
                std::string problem;
                ParseUnitStates(value, options.only, problem);
                return problem;
              }},
       FlagOption(0, "overwrite",
                  "replace the file when it exists, instead of updating it",
                  options.overwrite),
       Option{'o', "output", "FILE",
              "write FILE, - for standard output (default: LANG.po or\n"
              "LANG.xlf; template.pot or template.xlf)",
              [&options](const std::string& value) {
                options.output = value;
                // An empty name is refused here because Export reads an empty `output` as no -o
                // given and would fall back to the default name.
                return value.empty() ? std::string("--output needs a file name") : std::string();
              }}},
      "Progress goes to standard error when it is a terminal; the findings go to\n"
      "standard error, the file to FILE (or standard output with -o -).\n"
      "Exit status: 0 when every string went out, 1 when a string that the format\n"
      "cannot hold was left out (reported), 2 for a usage or I/O error, a malformed\n"
      "translation state, or a FILE that cannot be updated.\n",
      true};
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test has to come first: for "a" and ".xlf" the subtraction 1 - 4 would wrap around to
  // a huge position, and compare would throw std::out_of_range.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The language operand, or a usage error's message.
std::string TakeOperands(const Arguments& arguments, Options& options) {
  const std::vector<std::string>& operands = arguments.operands;
  options.quiet = arguments.quiet;
  if (operands.size() > 1)
    return "one language at a time, not " + std::to_string(operands.size());
  if (operands.empty() && !options.isTemplate)
    return "no language given (such as fre)";
  if (!operands.empty()) {
    options.language = operands[0];
    if (!IsLanguageExtension(options.language))
      return "a language extension such as fre is needed, not '" + options.language + "'";
  }
  return "";
}

// An explicit --format outranks the extension, so `--format po -o fre.xlf` writes PO. Without it
// only .xlf and .xliff, in lower case, choose XLIFF; .po, .pot, other names, `-` and no -o at all
// end at PO.
Format ChosenFormat(const Options& options) {
  if (options.format == "xliff")
    return Format::kXliff;
  if (options.format.empty() && (EndsWith(options.output, ".xlf") || EndsWith(options.output, ".xliff")))
    return Format::kXliff;
  return Format::kPo;
}

// Gives fre.po or fre.xlf for the language fre, and template.pot or template.xlf for a template,
// whose name ignores a LANG that was given.
std::string DefaultOutput(const Options& options, Format format) {
  const std::string stem = options.isTemplate ? "template" : options.language;
  if (format == Format::kXliff)
    return stem + ".xlf";
  return stem + (options.isTemplate ? ".pot" : ".po");
}

// The tag of a language the table does not know: its extension as it is.
std::string TagOf(const std::string& extension) {
  const std::string tag = LanguageTagOf(extension);
  return tag.empty() ? extension : tag;
}

int Export(Options& options, const Arguments& arguments) {
  const std::string problem = TakeOperands(arguments, options);
  if (!problem.empty())
    return UsageError(kProgram, problem);
  Progress progress(kProgram, options.quiet);
  const Format format = ChosenFormat(options);
  Catalog catalog;
  catalog.referenceName = "strings." + options.reference;
  catalog.sourceTag = TagOf(options.reference);
  catalog.targetTag = options.language.empty() ? "" : TagOf(options.language);
  catalog.isTemplate = options.isTemplate;
  // The catalog of a POT names no target language even when a LANG was given, while an XLIFF
  // template keeps the tag if there is one.
  if (options.isTemplate && format == Format::kPo)
    catalog.targetTag.clear();

  // Where the file goes is settled first: nothing is read for a file that
  // cannot be written.
  const std::string path = options.output.empty() ? DefaultOutput(options, format) : options.output;
  const bool toStandardOutput = path == kStandardOutputOperand;
  ReplacedFile output;
  std::string error;
  if (!toStandardOutput && IsStringsFileName(path))
    return Failure(kProgram, "will not write '" + path +
                "': strings.* and bstrings.* are the names of the game's string files");
  // Besides the check this fills `output`, which later tells whether there is a file to update and
  // where ReplaceFileAtomically puts the bytes.
  if (!toStandardOutput && !FindWritableFile(path, output, error))
    return Failure(kProgram, "cannot write '" + path + "': " + error);

  progress.Step("reading " + catalog.referenceName);
  SourceView reference;
  bool missing;
  if (!ReadSourceFile(catalog.referenceName, reference, missing, error))
    return Failure(kProgram, "cannot read the reference '" + catalog.referenceName + "': " + error);

  const std::string languageName = "strings." + options.language;
  SourceView language;
  bool haveLanguage = false;
  if (!options.isTemplate) {
    // A language of the game without a file yet is exported untranslated;
    // one that cannot be read is an error, and so is a name that is none
    // of the game's languages and has no file (a typing error, or a tag
    // such as "fr" that an import would take for another language).
    progress.Step("reading " + languageName);
    haveLanguage = ReadSourceFile(languageName, language, missing, error);
    if (!haveLanguage && !missing)
      return Failure(kProgram, "cannot read '" + languageName + "': " + error);
    if (!haveLanguage && LanguageTagOf(options.language).empty())
      return Failure(kProgram, "there is no " + languageName + ", and '" + options.language +
                  "' is none of the game's languages (eng, fre, ger, ita, spa); --template "
                  "writes a file for a new one");
  }

  TranslationState state;
  DiagnosticList stateErrors;
  // A template holds no translations that could be out of date, so it is made without the state
  // file, and a malformed one cannot stop it.
  if (!options.isTemplate && !ReadStateFile(StateFileIn(""), state, stateErrors)) {
    progress.Clear();
    ReportAll(stateErrors);
    return 2;
  }

  DiagnosticList findings;
  progress.Step("gathering the units");
  // Null stands for a language without a file and for a template alike; `languageName` is passed
  // even then. What lands in `findings` decides the exit status at the end.
  BuildCatalog(reference, haveLanguage ? &language : nullptr, languageName, format, catalog,
               findings);
  reference = SourceView();  // the catalog holds what the file needs
  language = SourceView();
  // This has to run before SelectUnits, because stale is one of the states that --only can ask
  // for, and a unit not yet marked would be judged without it.
  if (!options.isTemplate)
    MarkStaleUnits(state, StateLanguage(options.language), catalog);
  if (options.only != 0)
    SelectUnits(options.only, catalog);

  // A file in the way that is no regular file (a folder) holds nothing to
  // update: the write says what is wrong.
  std::string existing;
  bool update = !toStandardOutput && output.exists && !options.overwrite;
  if (update) {
    progress.Step("reading " + path);
    const FileStatus read = ReadWholeFile(path, existing);
    // There are three outcomes. A successful read keeps the update. A failed read with
    // NotAFile::kNone keeps `update` true as well and so reaches the Failure below. Anything else
    // clears it, and the run goes on to a plain write, which reports the obstacle.
    update = read || read.what == NotAFile::kNone;
    if (!read && update)
      return Failure(kProgram, "cannot read '" + path + "' to update it: " + read.reason);
  }
  progress.Step("writing " + ShownOutputName(path));
  std::string out;
  DiagnosticList updateErrors;
  bool made = true;
  // Only the two merging calls can clear `made`; they get the old bytes in `existing` along with
  // the catalog. Of the two that write afresh, PoFileBytes can fail, and it leaves through Failure
  // directly.
  if (update && format == Format::kXliff)
    made = MergedXliffFileBytes(catalog, path, existing, out, updateErrors);
  else if (update)
    made = MergedPoFileBytes(catalog, path, existing, out, updateErrors);
  else if (format == Format::kXliff)
    out = XliffFileBytes(catalog);
  else if (!PoFileBytes(catalog, out, error))
    return Failure(kProgram, error);
  if (!made) {
    progress.Clear();
    ReportAll(updateErrors);
    return Failure(kProgram, "cannot update '" + path +
                                 "', which is left as it was (--overwrite replaces it)");
  }
  progress.Clear();  // before standard output, which may be the same terminal
  // The findings are reported before the write, so a write that fails does not hide them.
  ReportAll(findings, options.quiet);
  const bool written = toStandardOutput ? WriteStandardOutput(out, error)
                                        : ReplaceFileAtomically(output, out, error);
  if (!written)
    return Failure(kProgram, "cannot write " + ShownOutputName(path) + ": " + error +
                (output.exists ? "; it is as it was" : ""));
  // A finding does not mean that the run failed: the output has been written by now, and status 1
  // says that something was left out of it.
  return findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(argc, argv, ExportProgram, Export);
}
