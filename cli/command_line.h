// The command-line conventions of the programs around buildstrings (whose
// own command line is fixed and does not come here): options as getopt_long
// takes them (-oFILE, -o FILE, --output FILE, --output=FILE, -qV), -h/--help
// and -V/--version (and -q/--quiet where a program has one) listed in --help,
// `--` ending the options and `-` an operand, usage errors on standard error
// with exit status 2.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One option of a program: -x, --name or both; a flag, or an option with a value.
struct Option {
  char shortName = 0;     // 'o' for -o; 0 for none
  std::string longName;   // "output" for --output; empty for none
  std::string valueName;  // "FILE" as --help shows the value; empty for a flag
  std::string help;       // its description in --help; '\n' between lines
  // Takes the value (empty for a flag); returns a usage error's message, or "".
  std::function<std::string(const std::string& value)> take;
  std::string what = "a value";  // the value in "--name needs WHAT" when it is missing
};

// A flag that sets `target`.
Option FlagOption(char shortName, const std::string& longName, const std::string& help,
                  bool& target);

// An option whose value is kept in `target` as it is (the last one given wins).
Option TextOption(char shortName, const std::string& longName, const std::string& valueName,
                  const std::string& help, std::string& target,
                  const std::string& what = "a value");

// True when `language` can stand in a file name strings.LANGUAGE here, as
// every program takes a language extension (--reference, --lang, LANG).
bool IsLanguageExtension(const std::string& language);

// An option whose value is a language extension, kept in `target` (and
// `*given` set, when given); any other value is a usage error that gives
// `example` as an example.
Option LanguageOption(const std::string& longName, const std::string& help,
                      std::string& target, const std::string& example, bool* given = nullptr);

// A program's command line and the text of its --help:
//   Usage: NAME USAGE
//   DESCRIPTION
//
//   Options:
//     the options, then -q/--quiet (with `quiet`), -h/--help and -V/--version
//
//   EPILOGUE
struct Program {
  const char* name;
  const char* usage;        // "[options] LANG"
  const char* description;  // ends with '\n'
  std::vector<Option> options;
  const char* epilogue;  // "Exit status: ...", ends with '\n'
  bool quiet = false;    // it takes -q/--quiet
};

// What a program is given to work on.
struct Arguments {
  std::vector<std::string> operands;  // in order, "-" among them as it stands
  bool quiet = false;                 // -q/--quiet
};

// The usage error of an argument, or "" once `arguments` holds the command
// line; `help` and `version` are set when those were asked for.
std::string ParseCommandLine(const Program& program, int argc, char** argv,
                             Arguments& arguments, bool& help, bool& version);

// The whole of --help.
std::string HelpText(const Program& program);

// The start every program shares: parses the command line, reports a usage
// error (2), shows --help or --version (0), or else returns what `work`
// returns for the arguments.
int RunProgram(const Program& program, int argc, char** argv,
               const std::function<int(const Arguments&)>& work);

// The whole `main` of a program: `describe` gives its command line, filling
// `Options` as the options are parsed, and `work` does the work with them.
template <class Options>
int RunProgram(int argc, char** argv, Program (*describe)(Options&),
               int (*work)(Options&, const Arguments&)) {
  Options options;
  return RunProgram(describe(options), argc, argv,
                    [&options, work](const Arguments& arguments) { return work(options, arguments); });
}

// `text` as it is, byte for byte. On a Windows console, the text of a
// program that runs in the UTF-8 code page goes out as the characters it
// stands for (write_to_win32.cpp).
void WriteTo(FILE* stream, const std::string& text);

// `text` on standard error, after wiping the progress line if one is shown.
void WriteError(const std::string& text);

// "PROGRAM: MESSAGE" and "Try 'PROGRAM --help'." on standard error; returns 2.
int UsageError(const char* program, const std::string& message);

// "PROGRAM: MESSAGE" on standard error; returns 2.
int Failure(const char* program, const std::string& message);

// The -o value that stands for standard output.
inline constexpr char kStandardOutputOperand[] = "-";

// "'NAME'", or "standard output" for kStandardOutputOperand: an output as
// messages name it.
std::string ShownOutputName(const std::string& name);

// Writes and flushes standard output; false with the system's reason when
// it cannot take the bytes.
bool WriteStandardOutput(const std::string& bytes, std::string& reason);
