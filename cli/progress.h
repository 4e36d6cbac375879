// Progress of long work: one line on standard error, "PROGRAM: STEP...",
// written over in place as the work goes on and wiped when it ends. Shown
// only when standard error is a terminal and the run is not quiet, so that
// logs and pipes get nothing of it.
#pragma once

#include <string>

class Progress {
 public:
  // Shows steps when `quiet` is false and standard error is a terminal.
  Progress(const char* program, bool quiet);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // "PROGRAM: WHAT..." in place of the step before.
  void Step(const std::string& what);

  // Wipes the line, so that what comes next on standard error starts clean.
  void Clear();

  bool shown() const { return shown_; }

 private:
  std::string program_;
  bool shown_;
  size_t width_ = 0;  // the characters on the line now
};

// Wipes the line of the Progress that is showing one, if any: every message
// for standard error comes after this (WriteError).
void ClearProgress();

// True when standard error is a terminal (a console on Windows).
bool StandardErrorIsTerminal();
