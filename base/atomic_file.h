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

// The file that a write to a name replaces, for writers that keep what the
// user made of it: where it really is, and what its new version takes over.
struct ReplacedFile {
  std::string path;        // the name with every symbolic link followed
  bool exists = false;     // false: a new file is made at `path`
  unsigned long links = 0;  // a file's names (hard links), 1 for anything else; 0 when missing
  // POSIX: its permission bits, owner and group. Windows: not used (a new
  // file gets the folder's inherited access rights).
  unsigned mode = 0;
  long long owner = -1, group = -1;
};

// Finds what a write to `path` replaces: follows symbolic links (also a
// link to a file not made yet) and looks at the file they end at. False with
// the reason when the links go round in a loop or the file cannot be looked at.
bool FindReplacedFile(const std::string& path, ReplacedFile& file, std::string& error);

// Replaces `file.path` with `bytes` as WriteFileAtomically does; the new file
// has the old one's permission bits and, where the system lets this user give
// them, its owner and group. A hard link to the old file keeps the old bytes:
// callers that care look at `file.links` first.
bool ReplaceFileAtomically(const ReplacedFile& file, const std::string& bytes, std::string& error);
