// Wine for the suite: the environment, the prefix and its server, and runs
// of the Windows programs with a time limit.
#include "wine/wine_run.h"

#include <stdlib.h>
#include <unistd.h>

#include "required_tool.h"

namespace {

const std::string kWine = WINE_PATH;
const std::string kWineServer = WINESERVER_PATH;
const std::string kPrefix = WINE_PREFIX_PATH;
const std::string kWindowsBuild = WINDOWS_BUILD_PATH;
// The programs under test: the Windows build's, or those in the folder that
// BUILDSTRINGS_WINDOWS_PROGRAMS names (an unpacked release zip); the helper is
// always the build's.
const char* const kProgramsOverride = getenv("BUILDSTRINGS_WINDOWS_PROGRAMS");
const std::string kWindowsPrograms =
    kProgramsOverride && *kProgramsOverride ? kProgramsOverride : kWindowsBuild;
// Present once the prefix is complete and set to the null graphics driver.
const std::string kPrefixReady = kPrefix + "/.buildstrings-ready";

// Making a prefix takes some 15 s; a slow machine gets ten times that.
const int kPrefixSeconds = 180;
const int kServerSeconds = 30;

RunResult RunHostProgram(const std::string& program, const std::vector<std::string>& args,
                         int seconds) {
  BackgroundProgram running;
  StartProgram(running, program, args, "/");
  RunResult result;
  result.status = WaitForEnd(running, seconds);
  result.out = running.out;
  result.err = running.err;
  return result;
}

std::string Describe(const std::string& what, const RunResult& run) {
  return what + " ended with status " + std::to_string(run.status) + "\n" + run.out + run.err;
}

}  // namespace

std::string WindowsTool() {
  return kWindowsPrograms + "/buildstrings.exe";
}

std::string WindowsGame() {
  return kWindowsPrograms + "/gamewindow.exe";
}

std::string WindowsWatch() {
  return kWindowsBuild + "/watchstrings.exe";
}

std::string WindowsHelper() {
  return kWindowsBuild + "/tests/wine/winhelper.exe";
}

std::string WindowsExporter() {
  return kWindowsPrograms + "/exportstrings.exe";
}

std::string WindowsImporter() {
  return kWindowsPrograms + "/importstrings.exe";
}

std::string WindowsCharsetProbe() {
  return kWindowsBuild + "/tests/wine/charsetprobe.exe";
}

std::string WineDriveLinks() {
  return kPrefix + "/dosdevices";
}

DriveLink::DriveLink(const std::string& root) {
  for (char letter = 'm'; letter <= 'y'; ++letter) {
    std::string candidate = WineDriveLinks() + "/" + letter + ":";
    if (!PathExists(candidate) && symlink(root.c_str(), candidate.c_str()) == 0) {
      path = candidate;
      drive = static_cast<char>(letter - 'a' + 'A');
      return;
    }
  }
}

DriveLink::~DriveLink() {
  if (!path.empty())
    unlink(path.c_str());
}

void StartWine(BackgroundProgram& running, const std::string& exe,
               const std::vector<std::string>& args, const std::string& dir,
               const RunOptions& options) {
  std::vector<std::string> wineArgs = {exe};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  StartProgram(running, kWine, wineArgs, dir, options);
}

RunResult RunWine(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& dir, int seconds, const RunOptions& options) {
  BackgroundProgram running;
  StartWine(running, exe, args, dir, options);
  RunResult result;
  result.status = WaitForEnd(running, seconds);
  result.out = running.out;
  result.err = running.err;
  return result;
}

void WineEnvironment::SetUp() {
  for (const std::string& exe : {WindowsTool(), WindowsGame(), WindowsWatch(), WindowsHelper()})
    ASSERT_TRUE(PathExists(exe)) << exe << " is missing: build the Windows programs first";
  // Every wine call inherits these: a private prefix, no debug output, no
  // installers for .NET or HTML, no display, and one locale (the code page of
  // the A functions, 1252, comes from it).
  setenv("WINEPREFIX", kPrefix.c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // A server left by a suite that was cut short, or one still ending, would
  // serve this run only until it goes away: end it first.
  RunHostProgram(kWineServer, {"-k"}, kServerSeconds);
  RunHostProgram(kWineServer, {"-w"}, kServerSeconds);
  if (!PathExists(kPrefixReady)) {
    // Without a display, windows need the null driver: otherwise window
    // creation fails and a message box returns at once without being shown.
    RunResult driver = RunHostProgram(
        kWine, {"reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/t", "REG_SZ",
                "/d", "null", "/f"},
        kPrefixSeconds);
    ASSERT_EQ(driver.status, 0) << Describe("wine reg add", driver);
    // The desktop that the prefix's creation started has the old driver: end
    // it, and the server with it, and wait until both are gone.
    RunHostProgram(kWineServer, {"-k"}, kServerSeconds);
    RunHostProgram(kWineServer, {"-w"}, kServerSeconds);
    WriteFileBytes(kPrefixReady, "");
  }
  // The server runs until TearDown, so that each program starts in well under
  // a second, and the desktop stays up between the tests.
  RunResult server = RunHostProgram(kWineServer, {"-p"}, kServerSeconds);
  ASSERT_EQ(server.status, 0) << Describe("wineserver -p", server);
  // A first program brings the prefix up to date (after an update of Wine)
  // and starts the desktop, before any test counts bytes; and the driver is the null one.
  RunResult query = RunHostProgram(
      kWine, {"reg", "query", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics"}, kPrefixSeconds);
  ASSERT_EQ(query.status, 0) << Describe("wine reg query", query);
  ASSERT_NE(query.out.find("REG_SZ    null"), std::string::npos) << Describe("wine reg query", query);
}

void WineEnvironment::TearDown() {
  RunResult server = RunHostProgram(kWineServer, {"-k"}, kServerSeconds);
  EXPECT_EQ(server.status, 0) << Describe("wineserver -k", server);
  RunHostProgram(kWineServer, {"-w"}, kServerSeconds);
}

void WineTranslatorsTest::SetUp() {
  for (const std::string& exe : {WindowsExporter(), WindowsImporter(), WindowsCharsetProbe()})
    SKIP_WITHOUT(PathExists(exe), exe + " (the Windows libraries: scripts/build-windows-deps.sh, then "
                                        "the Windows programs)");
}
