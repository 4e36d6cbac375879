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

struct CheckOptions {
  // None: every strings.* of the current folder; "-" (once) is standard input.
  std::vector<std::string> files;
  std::string reference = "eng";   // the reference language's extension
  bool referenceGiven = false;     // --reference: a missing reference is an I/O error
  bool tables = false;             // every source's table is checked, also of a named source
  CompareOptions compare;
  // Told of each step of the run ("checking strings.fre"), for a progress line.
  std::function<void(const std::string& step)> progress = [](const std::string&) {};
};

struct CheckResult {
  DiagnosticList diagnostics;         // file by file, each in order of position
  size_t files = 0;                   // the files checked
  std::vector<std::string> ioErrors;  // "cannot read 'x'" and the like, for standard error
};

CheckResult RunChecks(const CheckOptions& options);

