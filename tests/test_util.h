// Helpers for tests: byte strings, UTF-16 source files, scratch folders and
// running the built programs.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Bytes from a list of values 0..255.
std::string Bytes(std::initializer_list<int> values);

// The units of `text` as little-endian bytes, without a terminator.
std::string Utf16Bytes(const std::u16string& text);

// A source string file as the game's tools save it: FF FE, then the units.
std::string SourceFileBytes(const std::u16string& text);

// A new empty folder under the system's temporary folder; removed with RemoveTree.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

// Writes the file `path` until the file system has no room left.
void FillUpDisk(const std::string& path);

// The unprivileged user (nobody) that tests become where root would pass
// every permission check.
const unsigned kUnprivilegedUser = 65534;

// For a forked child of root: gives up root for kUnprivilegedUser (its
// groups too). False when that fails.
bool BecomeUnprivilegedUser();

// Runs `body` in a forked child and returns the text it returns. When the
// tests run as root, the child first hands `folder` to kUnprivilegedUser and
// becomes that user, so that file permissions bind it as they bind everyone
// else. A child that cannot do that, throws or dies gives "child failed: ...".
std::string RunUnprivileged(const std::string& folder, const std::function<std::string()>& body);

// Names in `dir` other than "." and "..", sorted.
std::vector<std::string> ListDir(const std::string& dir);

struct RunResult {
  int status = -1;  // exit status 0..255, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> env;  // NAME=value pairs added to the environment
  bool closedStdoutPipe = false;  // standard output is a pipe whose reader is gone
  // StartProgram only: a new pseudo-terminal becomes its controlling terminal
  // (standard input and output stay as they are), read and typed on by the test.
  bool controllingTerminal = false;
  // Standard error is a new pseudo-terminal (not the controlling one), whose
  // output the test collects as `err`.
  bool stderrTerminal = false;
  // When set, standard input is a file that holds these bytes.
  const std::string* input = nullptr;
};

// Runs `program` with `args` in `dir`, in a session of its own (no
// controlling terminal), standard input from /dev/null, and collects its output.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options = RunOptions());

struct BackgroundProgram;

// Starts `program` as RunProgram does (its own session, standard input from
// /dev/null, in `dir`) and returns without waiting for it.
void StartProgram(BackgroundProgram& running, const std::string& program,
                  const std::vector<std::string>& args, const std::string& dir,
                  const RunOptions& options = RunOptions());

// Reads the program's output until its standard output holds `text`, the
// program closes its output, or `seconds` have passed. True when `text` came.
bool WaitForOutput(BackgroundProgram& running, const std::string& text, int seconds);

// Reads whatever the program writes during the next `milliseconds`, to see
// that nothing more comes.
void CollectOutput(BackgroundProgram& running, int milliseconds);

// The same for what it wrote on its controlling terminal.
bool WaitForTerminal(BackgroundProgram& running, const std::string& text, int seconds);

// Types `text` on its controlling terminal.
void TypeOnTerminal(BackgroundProgram& running, const std::string& text);

// True once the program has ended; its exit status is then in `status`.
bool HasEnded(BackgroundProgram& running);

// Waits for the program to end (SIGKILL when it has not after `seconds`),
// reads the rest of its output and returns its exit status: 0..255, or 128 + signal.
int WaitForEnd(BackgroundProgram& running, int seconds);

// Sends SIGTERM, then as WaitForEnd with 10 s.
int StopProgram(BackgroundProgram& running);

// A program running in the background while a test goes on; stopped, if it
// still runs, when the test ends.
struct BackgroundProgram {
  BackgroundProgram() = default;
  ~BackgroundProgram() {
    if (pid > 0 || outFd >= 0 || errFd >= 0 || terminalFd >= 0)
      StopProgram(*this);
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  int pid = -1;
  int outFd = -1;
  int errFd = -1;
  int terminalFd = -1;  // the master side of its controlling terminal, if it has one
  int terminalHoldFd = -1;
  int status = -1;      // its exit status once it has ended
  std::string out;      // what it wrote so far
  std::string err;
  std::string terminal;
};

// Makes `path` the current directory until the end of the scope.
struct InDirectory {
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  std::string previous;
};

// A tmpfs of `size` (for instance "64k") mounted on the folder `path` until
// the end of the scope, to run out of disk space on purpose. Mounting needs
// root: when it fails, `mounted` is false and `error` says why.
struct SmallDisk {
  SmallDisk(const std::string& path, const std::string& size);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  std::string path;
  bool mounted = false;
  std::string error;
};

// A folder on a small disk of its own that holds an older table and runs out
// of room: a tmpfs of `size` mounted on `path` (made when missing), with
// kOlderTable in "bstrings.eng". Needs root: when the mount fails,
// `disk.mounted` is false and `disk.error` says why.
struct FullDiskFolder {
  FullDiskFolder(const std::string& path, const std::string& size);
  // Takes all the room left with the file "filler".
  void FillUp() const;
  // "" when the folder holds exactly `names` and its older table is unchanged,
  // else what differs.
  std::string KeptOlderTable(const std::vector<std::string>& names) const;
  static const std::string kOlderTable;
  SmallDisk disk;
};

// A folder that a test owns and removes when it ends.
struct ScratchDir {
  ScratchDir() : path(MakeTempDir()) {}
  ~ScratchDir() { RemoveTree(path); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};
