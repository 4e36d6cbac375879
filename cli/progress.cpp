// Progress: the line written over with a carriage return and spaces, which
// every terminal and the Windows console understand.
#include "cli/progress.h"

#include <cstdio>

#include "cli/command_line.h"

namespace {

void Put(const std::string& text) {
  WriteTo(stderr, text);  // as the messages: a console shows their characters
  std::fflush(stderr);
}

// A step as long as a line of an 80-column terminal can hold.
const size_t kLongest = 79;

// The one that shows its line now; programs have one at a time.
Progress* gShowing = nullptr;

}  // namespace

void ClearProgress() {
  if (gShowing)
    gShowing->Clear();
}

Progress::Progress(const char* program, bool quiet)
    : program_(program), shown_(!quiet && StandardErrorIsTerminal()) {}

Progress::~Progress() {
  Clear();
  if (gShowing == this)
    gShowing = nullptr;
}

void Progress::Step(const std::string& what) {
  if (!shown_)
    return;
  std::string line = program_ + ": " + what + "...";
  if (line.size() > kLongest)
    line = line.substr(0, kLongest - 3) + "...";
  const size_t width = line.size();
  if (width < width_)
    line.append(width_ - width, ' ');
  Put("\r" + line);
  width_ = width;
  gShowing = this;
}

void Progress::Clear() {
  if (!shown_ || width_ == 0)
    return;
  Put("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}
