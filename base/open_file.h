// Opening a file for reading: regular files only, without blocking, and the
// reason in the result when it cannot be had.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

// What a name that is no regular file names instead, as far as the open saw.
enum class NotAFile { kNone, kFolder, kFifo, kDevice, kSocket, kDanglingLink };

// What became of an attempt to read a file: done, or why not.
struct FileStatus {
  bool ok = false;
  bool missing = false;  // the name does not exist (or a folder on its path)
  std::string reason;    // the system's words, or ours, when !ok
  NotAFile what = NotAFile::kNone;  // when the name is there but no regular file
  explicit operator bool() const { return ok; }
};

// A FileStatus that failed for `reason`.
inline FileStatus FileFailure(std::string reason, bool missing = false,
                              NotAFile what = NotAFile::kNone) {
  return FileStatus{false, missing, std::move(reason), what};
}

// Opens `name` for reading in binary mode, for regular files only: a folder,
// FIFO, socket, device or dangling link gives nullptr, and nothing blocks.
// Other programs stay free to read and write the file. On failure `status`
// says why ("Is a directory", "not a regular file", ...), and what the name
// is instead when it is no regular file (a link to nothing among them).
FILE* OpenRegularFile(const std::string& name, FileStatus& status);

// Standard input, set to binary mode where the platform tells text from binary.
FILE* StandardInputAsBytes();
