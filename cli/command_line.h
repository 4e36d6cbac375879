// The command-line conventions of the programs around buildstrings: options
// GNU-style, --help and --version, usage errors on standard error with exit 2.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Takes the value of the option `name` from `--name VALUE` or `--name=VALUE`
// (also from `-x VALUE` when `shortName` is given). True when `argv[at]` is
// that option; `at` then stands on its last word, and `problem` is set to
// "NAME needs WHAT" when the value is missing.
bool TakeOptionValue(int argc, char** argv, int& at, const std::string& name,
                     const std::string& shortName, std::string& value, std::string& problem,
                     const char* what = "a value");

// The arguments every program takes alike: operands (after `--`, or not
// starting with '-'), `--`, `--help` or `-h`, `--version`. False for any
// other argument, which is left to the program.
struct CommonArguments {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  bool help = false;
  bool version = false;
};
bool TakeCommonArgument(const std::string& argument, CommonArguments& common);

// `text` as it is, byte for byte. On a Windows console, the text of a
// program that runs in the UTF-8 code page goes out as the characters it
// stands for (write_to_win32.cpp).
void WriteTo(FILE* stream, const std::string& text);

// "PROGRAM: MESSAGE" and "Try 'PROGRAM --help'." on standard error; returns 2.
int UsageError(const char* program, const std::string& message);

// "PROGRAM: MESSAGE" on standard error; returns 2.
int Failure(const char* program, const std::string& message);

// `help` on standard output; returns 0.
int ShowHelp(const char* help);

// "PROGRAM VERSION" on standard output; returns 0.
int ShowVersion(const char* program);

// The start every program shares: a usage error for a non-empty `problem`,
// else `help` or "PROGRAM VERSION" on standard output when asked (0). -1
// when the program goes on with its work.
int StartProgram(const char* program, const char* help, const std::string& problem,
                 bool helpAsked, bool versionAsked);
