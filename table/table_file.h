// A table file on its way: written under a temporary name beside the target
// and put in the target's place in one step once it is whole and on disk.
#pragma once

#include <cstdio>
#include <string>

// Owns the temporary file: while it is not committed, the destructor closes
// and removes it, so a failure at any step leaves no file behind.
struct TableFile {
  TableFile() = default;
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  FILE* stream = nullptr;  // unbuffered binary stream, open until the commit
  std::string tempName;    // empty until the file is created
  bool committed = false;
};

// Creates a new, empty file for writing in the folder of `target`, under a
// short name that no other file has (it never opens an existing one). False
// with the system's reason in `error`.
bool CreateTableFile(TableFile& file, const std::string& target, std::string& error);

// Flushes the stream, puts the file's data on disk, closes it and puts the
// file in the place of `target` in one step; on POSIX the folder is then put
// on disk too, so the new name survives a power cut. False with the system's
// reason in `error` when any step fails: `target` then stays as it was, and
// it is never replaced when it is a directory or a file that may not be written.
bool CommitTableFile(TableFile& file, const std::string& target, std::string& error);
