// Running the Windows programs under Wine: one private prefix with the null
// graphics driver and one server for the whole suite, a time limit on every run.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

// The programs of the Windows build.
std::string WindowsTool();        // buildstrings.exe
std::string WindowsGame();        // gamewindow.exe
std::string WindowsWatch();       // watchstrings.exe
std::string WindowsHelper();      // winhelper.exe: message boxes, window messages, consoles
std::string WindowsExporter();    // exportstrings.exe
std::string WindowsImporter();    // importstrings.exe
std::string WindowsCharsetProbe();  // charsetprobe.exe: one conversion of the iconv for Windows

// Runs the Windows program `exe` with `args` under Wine in `dir`, as RunProgram
// does; ended after `seconds` (status 128 + 9 then).
RunResult RunWine(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& dir, int seconds, const RunOptions& options = RunOptions());

// Starts it in the background; end it with WaitForEnd or StopProgram.
void StartWine(BackgroundProgram& running, const std::string& exe,
               const std::vector<std::string>& args, const std::string& dir,
               const RunOptions& options = RunOptions());

// The prefix's folder of drive letters ("c:", "z:", ...), each a link to its root.
std::string WineDriveLinks();

// A drive letter whose root is a folder of the build machine, for as long as it lives.
struct DriveLink {
  explicit DriveLink(const std::string& root);
  ~DriveLink();
  DriveLink(const DriveLink&) = delete;
  DriveLink& operator=(const DriveLink&) = delete;
  std::string path;  // the link in WineDriveLinks(); empty when no letter was free
  char drive = 0;    // 'M', ...
};

// The suite's set-up: the environment every wine call gets, the prefix made
// once (with the null graphics driver, so windows and message boxes exist
// without a display), and a server that stays up until TearDown.
class WineEnvironment : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// The tests of the translators' programs and their iconv, which a Windows
// build has only where its libraries were built (scripts/build-windows-deps.sh).
// Without them a test skips, or fails under BUILDSTRINGS_REQUIRE_ALL=1, as in CI.
class WineTranslatorsTest : public testing::Test {
 protected:
  void SetUp() override;
};
