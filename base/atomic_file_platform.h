// The platform side of the atomic file: the system calls behind atomic_file.h.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/atomic_file.h"

// The characters that end a path's folder part.
extern const char kPathSeparators[];

// A number that differs between processes running at the same time.
unsigned long CurrentProcessNumber();

// True when the process of that number runs now, whoever it belongs to.
bool ProcessIsRunning(unsigned long number);

enum class NewFileResult { kCreated, kNameTaken, kFailed };

// Creates the file `name`, which must not exist yet, for writing, and gives
// its C library descriptor. kNameTaken when a file of that name exists;
// kFailed with the system's reason in `error` for any other failure, and then
// no file is left. While the descriptor is open, the file is known to be held:
// RemoveIfAbandoned leaves it alone.
NewFileResult CreateNewFile(const std::string& name, int& descriptor, std::string& error);

// The names in `folder` ("" for the current one) that begin with "~bs" and
// end with ".tmp", in any order; none when the folder cannot be read.
void ListTemporaryNames(const std::string& folder, std::vector<std::string>& names);

// Removes the regular file `path` unless a process holds it open as its
// temporary file (or the system keeps it from being removed). True when it
// was removed.
bool RemoveIfAbandoned(const std::string& path);

// A binary stream for writing on `descriptor`, or nullptr (errno says why).
FILE* OpenStream(int descriptor);

void CloseDescriptor(int descriptor);

// Puts the data written to the flushed `stream` on disk. False with the system's reason.
bool SyncFile(FILE* stream, std::string& error);

// Gives the closed file `from` the name `target` in one step. An existing
// `target` is replaced only when it is a regular file that may be written;
// otherwise, or when the rename fails, the result is false with the reason
// and `target` is untouched.
bool RenameOver(const std::string& from, const std::string& target, std::string& error);

// Puts the names in `folder` ("" for the current one) on disk, as far as the
// platform needs it after a rename; a failure changes nothing that was done.
void SyncFolder(const std::string& folder);

// The name that `path` stands for once every symbolic link in its last part
// is followed (`path` itself when it is no link). False with the reason for a
// loop of links.
bool FollowLinks(const std::string& path, std::string& target, std::string& error);

// Fills `file.exists`, `links`, `mode`, `owner` and `group` from the file
// `file.path`. A missing file is no failure; any other reason it cannot be
// looked at is, with the reason in `error`.
bool LookAtFile(ReplacedFile& file, std::string& error);

// Gives the new file open on `stream` the owner, group and permission bits
// of `file`, as far as this user may; the file's own owner can always give it
// the old permission bits.
void TakeOverAttributes(FILE* stream, const ReplacedFile& file);
