// A shell session as the README shows it: "    $ command" lines, each with
// the lines it prints below it, run as written and compared line for line.
#pragma once

#include <string>
#include <vector>

#include "test_util.h"

struct SessionStep {
  std::string command;  // as written after "$ ", its comment included
  std::string output;   // the lines shown below it, each ending in '\n'
};

// The session of `readme` whose first command is `first`: the indented
// block from that line on. Empty when there is none.
inline std::vector<SessionStep> ReadmeSession(const std::string& readme, const std::string& first) {
  std::vector<SessionStep> steps;
  size_t at = readme.find("    $ " + first + "\n");
  while (at != std::string::npos && at < readme.size() && readme.compare(at, 4, "    ") == 0) {
    const size_t end = readme.find('\n', at);
    const std::string line = readme.substr(at + 4, end - at - 4);
    if (line.compare(0, 2, "$ ") == 0)
      steps.push_back(SessionStep{line.substr(2), ""});
    else
      steps.back().output += line + "\n";
    at = end + 1;
  }
  return steps;
}

// Runs the steps one after the other in one shell in `dir`, standard error
// with standard output as a terminal shows them, and gives what each printed.
inline std::vector<std::string> RunSession(const std::vector<SessionStep>& steps,
                                           const std::string& dir) {
  const std::string marker = "--- step done ---";
  std::string script;
  for (const SessionStep& step : steps)
    script += "{ " + step.command + "\n} 2>&1; echo '" + marker + "'\n";
  RunResult run = RunProgram("/bin/sh", {"-c", script}, dir);
  std::vector<std::string> printed;
  for (size_t start = 0; start < run.out.size();) {
    const size_t end = run.out.find(marker + "\n", start);
    if (end == std::string::npos)
      break;
    printed.push_back(run.out.substr(start, end - start));
    start = end + marker.size() + 1;
  }
  if (!run.err.empty())
    printed.push_back("standard error of the shell: " + run.err);
  return printed;
}
