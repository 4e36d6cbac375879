// The atomic file: a file written under a temporary name beside its target,
// put on disk, and put in the target's place in one step once it is whole.
#pragma once

#include <cstdio>
#include <string>

// Owns the temporary file: while it is not committed, the destructor closes
// and removes it, so a failure at any step leaves no file behind.
struct AtomicFile {
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  FILE* stream = nullptr;  // unbuffered binary stream, open until the commit
  std::string tempName;    // empty until the file is created
  bool committed = false;
};

// Creates a new, empty file for writing in the folder of `target`, under a
// short name that no other file has (it never opens an existing one). False
// with the system's reason in `error`. First it removes the temporary files
// that runs killed during a write left in that folder: those of processes
// that no longer run and that no process holds; another process's file in
// use is never touched.
bool CreateAtomicFile(AtomicFile& file, const std::string& target, std::string& error);

// Flushes the stream, puts the file's data on disk, closes it and puts the
// file in the place of `target` in one step; on POSIX the folder is then put
// on disk too, so the new name survives a power cut. False with the system's
// reason in `error` when any step fails: `target` then stays as it was, and
// it is never replaced when it is a directory or a file that may not be written.
bool CommitAtomicFile(AtomicFile& file, const std::string& target, std::string& error);

// Replaces `path` with `bytes` in one step, through an atomic file; on
// failure `path` is untouched and `error` says why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
