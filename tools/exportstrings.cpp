// exportstrings: writes one language's strings, beside the reference's
// texts, as a PO or XLIFF file for translators.
#include <cstdio>
#include <string>

#include "base/atomic_file.h"
#include "interchange/command_line.h"
#include "interchange/export_catalog.h"
#include "interchange/file_output.h"
#include "interchange/languages.h"
#include "interchange/po_file.h"
#include "interchange/source_view.h"
#include "interchange/xliff_file.h"

namespace {

const char kHelp[] =
    "Usage: exportstrings [options] LANG\n"
    "Run in the strings folder: writes the strings of strings.LANG, each beside the\n"
    "reference's text, as one file for translation tools. Identifiers that\n"
    "strings.LANG lacks go out untranslated; those the reference lacks go out as\n"
    "obsolete units.\n"
    "\n"
    "Options:\n"
    "  --format po|xliff  the file's format (default: from the -o extension\n"
    "                     .po, .pot, .xlf or .xliff; else po)\n"
    "  --reference LANG   the language translated from (default: eng)\n"
    "  --template         a template from the reference alone: a POT, or an XLIFF\n"
    "                     without targets; LANG may then be left out\n"
    "  -o, --output FILE  write FILE, - for standard output (default: LANG.po or\n"
    "                     LANG.xlf; template.pot or template.xlf)\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 when every string went out, 1 when a string that the format\n"
    "cannot hold was left out (reported), 2 for a usage or I/O error.\n";

struct Options {
  std::string language;
  std::string reference = "eng";
  std::string format;  // "", "po" or "xliff"
  std::string output;
  bool isTemplate = false;
  CommonArguments common;  // the language, --help, --version
};

const char kProgram[] = "exportstrings";

int Fail(const std::string& message) {
  return ::Failure(kProgram, message);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string problem;
    if (TakeCommonArgument(argument, options.common)) {
      continue;
    } else if (argument == "--template") {
      options.isTemplate = true;
    } else if (TakeOptionValue(argc, argv, i, "--format", "", options.format, problem)) {
      if (!problem.empty())
        return problem;
      if (options.format != "po" && options.format != "xliff")
        return "--format takes po or xliff, not '" + options.format + "'";
    } else if (TakeOptionValue(argc, argv, i, "--reference", "", options.reference, problem)) {
      if (!problem.empty())
        return problem;
      if (!IsLanguageExtension(options.reference))
        return "--reference needs a language extension such as eng, not '" + options.reference +
               "'";
    } else if (TakeOptionValue(argc, argv, i, "--output", "-o", options.output, problem)) {
      if (!problem.empty())
        return problem;
      if (options.output.empty())
        return "--output needs a file name";
    } else {
      return "unknown option '" + argument + "'";
    }
  }
  const std::vector<std::string>& operands = options.common.operands;
  if (options.common.help || options.common.version)
    return "";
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

Format ChosenFormat(const Options& options) {
  if (options.format == "xliff")
    return Format::kXliff;
  if (options.format.empty() && (EndsWith(options.output, ".xlf") || EndsWith(options.output, ".xliff")))
    return Format::kXliff;
  return Format::kPo;
}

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

int Export(const Options& options) {
  const Format format = ChosenFormat(options);
  Catalog catalog;
  catalog.referenceName = "strings." + options.reference;
  catalog.sourceTag = TagOf(options.reference);
  catalog.targetTag = options.language.empty() ? "" : TagOf(options.language);
  catalog.isTemplate = options.isTemplate;
  if (options.isTemplate && format == Format::kPo)
    catalog.targetTag.clear();

  // Where the file goes is settled first: nothing is read for a file that
  // cannot be written.
  const std::string path = options.output.empty() ? DefaultOutput(options, format) : options.output;
  ReplacedFile output;
  std::string error;
  if (path != "-" && IsStringsFileName(path))
    return Fail("will not write '" + path +
                "': strings.* and bstrings.* are the names of the game's string files");
  if (path != "-" && !FindWritableFile(path, output, error))
    return Fail("cannot write '" + path + "': " + error);

  SourceView reference;
  bool missing;
  if (!ReadSourceFile(catalog.referenceName, reference, missing, error))
    return Fail("cannot read the reference '" + catalog.referenceName + "': " + error);

  const std::string languageName = "strings." + options.language;
  SourceView language;
  bool haveLanguage = false;
  if (!options.isTemplate) {
    // A language of the game without a file yet is exported untranslated;
    // one that cannot be read is an error, and so is a name that is none
    // of the game's languages and has no file (a typing error, or a tag
    // such as "fr" that an import would take for another language).
    haveLanguage = ReadSourceFile(languageName, language, missing, error);
    if (!haveLanguage && !missing)
      return Fail("cannot read '" + languageName + "': " + error);
    if (!haveLanguage && LanguageTagOf(options.language).empty())
      return Fail("there is no " + languageName + ", and '" + options.language +
                  "' is none of the game's languages (eng, fre, ger, ita, spa); --template "
                  "writes a file for a new one");
  }

  DiagnosticList findings;
  BuildCatalog(reference, haveLanguage ? &language : nullptr, languageName, format, catalog,
               findings);
  reference = SourceView();  // the catalog holds what the file needs
  language = SourceView();
  std::string out;
  if (format == Format::kXliff) {
    out = XliffFileBytes(catalog);
  } else if (!PoFileBytes(catalog, out, error)) {
    return Fail(error);
  }
  ReportAll(findings);
  if (path == "-") {
    if (!WriteStandardOutput(out, error))
      return Fail("cannot write to standard output: " + error);
  } else if (!ReplaceFileAtomically(output, out, error)) {
    return Fail("cannot write '" + path + "': " + error + (output.exists ? "; it is as it was" : ""));
  }
  return findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string problem = ParseArguments(argc, argv, options);
  const int started = StartProgram(kProgram, kHelp, problem, options.common.help,
                                   options.common.version);
  return started >= 0 ? started : Export(options);
}
