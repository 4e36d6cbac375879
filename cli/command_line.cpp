// TakeOptionValue, the common arguments and the usage and version texts.
#include "cli/command_line.h"

#include <cstdio>

#include "version.h"

bool TakeOptionValue(int argc, char** argv, int& at, const std::string& name,
                     const std::string& shortName, std::string& value, std::string& problem,
                     const char* what) {
  const std::string argument = argv[at];
  if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (argument != name && (shortName.empty() || argument != shortName))
    return false;
  if (at + 1 >= argc) {
    problem = argument + " needs " + what;
    return true;
  }
  value = argv[++at];
  return true;
}

bool TakeCommonArgument(const std::string& argument, CommonArguments& common) {
  if (common.optionsEnded || argument.empty() || argument[0] != '-' || argument == "-")
    common.operands.push_back(argument);
  else if (argument == "--")
    common.optionsEnded = true;
  else if (argument == "--help" || argument == "-h")
    common.help = true;
  else if (argument == "--version")
    common.version = true;
  else
    return false;
  return true;
}

int UsageError(const char* program, const std::string& message) {
  WriteTo(stderr, std::string(program) + ": " + message + "\nTry '" + program + " --help'.\n");
  return 2;
}

int Failure(const char* program, const std::string& message) {
  WriteTo(stderr, std::string(program) + ": " + message + "\n");
  return 2;
}

int ShowHelp(const char* help) {
  WriteTo(stdout, help);
  return 0;
}

int ShowVersion(const char* program) {
  WriteTo(stdout, std::string(program) + " " + kProjectVersion + "\n");
  return 0;
}

int StartProgram(const char* program, const char* help, const std::string& problem,
                 bool helpAsked, bool versionAsked) {
  if (!problem.empty())
    return UsageError(program, problem);
  if (helpAsked)
    return ShowHelp(help);
  if (versionAsked)
    return ShowVersion(program);
  return -1;
}
