// One run of the checker over the files of the command line or the source
// files of the current folder: sources, tables beside them, the languages
// against the reference.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "check/languages.h"
#include "check/statistics.h"

struct CheckOptions {
  // None: every strings.* of the current folder; "-" (once) is standard input.
  std::vector<std::string> files;
  std::string reference = "eng";   // the reference language's extension
  bool referenceGiven = false;     // --reference: a missing reference is an I/O error
  bool tables = false;             // every source's table is checked, also of a named source
  // Each language is compared with the translation state beside it: stale
  // and unrecorded translations, and with `statistics` their numbers.
  bool translationState = true;
  bool statistics = false;
  bool keepSources = false;  // the sources go into the result, for a report of their texts
  CompareOptions compare;
  // Told of each step of the run ("checking strings.fre"), for a progress line.
  std::function<void(const std::string& step)> progress = [](const std::string&) {};
};

// A source of the run, with the name of the reference it was compared with
// ("" when it was compared with none).
struct KeptSource {
  CheckedSource source;
  std::string reference;
};

struct CheckResult {
  DiagnosticList diagnostics;         // file by file, each in order of position
  size_t files = 0;                   // the files checked
  std::vector<std::string> ioErrors;  // "cannot read 'x'" and the like, for standard error
  // The errors of a translation state that cannot be read or is malformed,
  // FILE:LINE:COL as any finding; its folder's languages are not compared with it.
  DiagnosticList stateErrors;
  std::vector<LanguageStatistics> statistics;  // of each language compared, in order
  // With `keepSources`: every source that stands for its text, the
  // references read only for the comparison included.
  std::vector<KeptSource> sources;
};

CheckResult RunChecks(const CheckOptions& options);

