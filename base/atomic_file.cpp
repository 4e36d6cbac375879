// The atomic file's owner: the temporary name with its retry loop, the end of
// the write and the clean-up, and the removal of the temporary files that
// killed runs left, on top of the platform's calls.
#include "base/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/atomic_file_platform.h"

namespace {

// Names tried before giving up; another run of this process number would
// have to hold all of them.
const int kNameAttempts = 100;

// "dir/" of "dir/bstrings.eng", "" of a bare name.
std::string FolderOf(const std::string& path) {
  size_t at = path.find_last_of(kPathSeparators);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// The number that the digits of `text` make, when there are 1 to 9 of them.
bool SmallNumber(const std::string& text, unsigned long& number) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = 0;
  for (char digit : text)
    number = number * 10 + static_cast<unsigned long>(digit - '0');
  return true;
}

// The process number in a temporary file's name "~bs<number>-<attempt>.tmp";
// false for any other name.
bool TemporaryOwner(const std::string& name, unsigned long& number) {
  const std::string suffix = ".tmp";
  const size_t dash = name.find('-');
  if (name.compare(0, 3, "~bs") != 0 || dash == std::string::npos ||
      name.size() < dash + 1 + suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  unsigned long attempt = 0;
  return SmallNumber(name.substr(3, dash - 3), number) &&
         SmallNumber(name.substr(dash + 1, name.size() - suffix.size() - dash - 1), attempt);
}

// Removes the temporary files in `folder` whose process has ended without
// removing them (killed during a write): one whose process still runs, or
// that a process holds, is left alone.
void RemoveAbandonedTemporaries(const std::string& folder) {
  std::vector<std::string> names;
  ListTemporaryNames(folder, names);
  for (const std::string& name : names) {
    unsigned long owner = 0;
    if (TemporaryOwner(name, owner) && !ProcessIsRunning(owner))
      RemoveIfAbandoned(folder + name);
  }
}

bool CloseStream(AtomicFile& file, std::string& error) {
  FILE* stream = file.stream;
  file.stream = nullptr;
  if (std::fclose(stream) == 0)
    return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace

AtomicFile::~AtomicFile() {
  if (stream)
    std::fclose(stream);
  if (!committed && !tempName.empty())
    std::remove(tempName.c_str());
}

bool CreateAtomicFile(AtomicFile& file, const std::string& target, std::string& error) {
  RemoveAbandonedTemporaries(FolderOf(target));
  // A short name of its own, whatever the length of the target's name.
  const std::string stem = FolderOf(target) + "~bs" + std::to_string(CurrentProcessNumber()) + "-";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = stem + std::to_string(attempt) + ".tmp";
    int descriptor = -1;
    NewFileResult result = CreateNewFile(name, descriptor, error);
    if (result == NewFileResult::kNameTaken)
      continue;
    if (result == NewFileResult::kFailed)
      return false;
    file.tempName = name;  // from here on the owner removes it
    file.stream = OpenStream(descriptor);
    if (!file.stream) {
      error = std::strerror(errno);
      CloseDescriptor(descriptor);
      return false;
    }
    // Writers hand over large blocks (the table writer among them): a stream buffer under them
    // would only copy them once more.
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    return true;
  }
  error = "every temporary name from " + stem + "0.tmp on is taken";
  return false;
}

bool CommitAtomicFile(AtomicFile& file, const std::string& target, std::string& error) {
  bool written = true;
  if (std::ferror(file.stream)) {
    error = "a write to the temporary file failed";
    written = false;
  } else if (std::fflush(file.stream) != 0) {
    error = std::strerror(errno);
    written = false;
  } else {
    written = SyncFile(file.stream, error);
  }
  // The stream is closed whatever happened; the first failure is the reason.
  std::string closeError;
  const bool closed = CloseStream(file, closeError);
  if (!written)
    return false;
  if (!closed) {
    error = closeError;
    return false;
  }
  if (!RenameOver(file.tempName, target, error))
    return false;
  file.committed = true;
  SyncFolder(FolderOf(target));
  return true;
}

namespace {

// The whole write through an atomic file; with `replaced`, the new file takes
// over its attributes before a byte is written into it.
bool WriteThrough(const std::string& path, const std::string& bytes,
                  const ReplacedFile* replaced, std::string& error) {
  AtomicFile file;
  if (!CreateAtomicFile(file, path, error))
    return false;
  if (replaced && replaced->exists)
    TakeOverAttributes(file.stream, *replaced);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
    error = std::strerror(errno);
    return false;
  }
  return CommitAtomicFile(file, path, error);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  return WriteThrough(path, bytes, nullptr, error);
}

bool FindReplacedFile(const std::string& path, ReplacedFile& file, std::string& error) {
  file = ReplacedFile();
  return FollowLinks(path, file.path, error) && LookAtFile(file, error);
}

bool ReplaceFileAtomically(const ReplacedFile& file, const std::string& bytes, std::string& error) {
  return WriteThrough(file.path, bytes, &file, error);
}
