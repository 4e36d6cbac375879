// Helpers for tests: byte strings, UTF-16 source files, scratch folders and
// running the built programs.
#pragma once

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
};

// Runs `program` with `args` in `dir`, in a session of its own (no
// controlling terminal), standard input from /dev/null, and collects its output.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options = RunOptions());

// A folder that a test owns and removes when it ends.
struct ScratchDir {
  ScratchDir() : path(MakeTempDir()) {}
  ~ScratchDir() { RemoveTree(path); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};
