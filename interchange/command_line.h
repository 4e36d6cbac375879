// What the translation programs share on their command lines and consoles.
#pragma once

#include <cstdio>
#include <string>

#include "check/diagnostic.h"

// Takes the value of the option `name` from `--name VALUE` or `--name=VALUE`
// (also from `-x VALUE` when `shortName` is given). True when `argv[at]` is
// that option; `at` then stands on its last word, and `problem` is set when
// the value is missing.
bool TakeOptionValue(int argc, char** argv, int& at, const std::string& name,
                     const std::string& shortName, std::string& value, std::string& problem);

// True when `language` can stand in a file name strings.LANGUAGE here.
bool IsLanguageExtension(const std::string& language);

void WriteTo(FILE* stream, const std::string& text);

// Every diagnostic on standard error, in order.
void ReportAll(const DiagnosticList& diagnostics);
