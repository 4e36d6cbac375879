// Catches what the console writer emits while a test runs.
#pragma once

#include <string>

#include "console/console.h"

struct CapturedConsole {
  CapturedConsole() { ConsoleCaptureTo(&bytes); }
  ~CapturedConsole() { ConsoleCaptureTo(nullptr); }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  const std::string& Text() {
    ConsoleFlush();
    return bytes;
  }
  std::string bytes;
};
