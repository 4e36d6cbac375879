// Atomic files on POSIX: open(2) with O_EXCL and a lock that says the file is
// held, fsync, rename(2), and fsync of the folder; the look for temporary
// files that no process holds any more.
#include "base/atomic_file_platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` still names the file open on `fd`.
bool NameStillLeadsTo(const std::string& name, int fd) {
  struct stat opened;
  struct stat named;
  return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

}  // namespace

const char kPathSeparators[] = "/";

unsigned long CurrentProcessNumber() {
  return static_cast<unsigned long>(getpid());
}

bool ProcessIsRunning(unsigned long number) {
  // EPERM: it runs, as another user.
  return kill(static_cast<pid_t>(number), 0) == 0 || errno != ESRCH;
}

NewFileResult CreateNewFile(const std::string& name, int& descriptor, std::string& error) {
  descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor == -1) {
    if (errno == EEXIST)
      return NewFileResult::kNameTaken;
    error = std::strerror(errno);
    return NewFileResult::kFailed;
  }
  // The lock lasts as long as the descriptor, so a process that dies
  // releases it. Another process that found the file before it was locked
  // may have removed it since: then the name is taken up again.
  if (flock(descriptor, LOCK_EX) == 0 && !NameStillLeadsTo(name, descriptor)) {
    close(descriptor);
    return NewFileResult::kNameTaken;
  }
  return NewFileResult::kCreated;
}

void ListTemporaryNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (length > 7 && std::strncmp(entry->d_name, "~bs", 3) == 0 &&
        std::strcmp(entry->d_name + length - 4, ".tmp") == 0)
      names.emplace_back(entry->d_name);
  }
  closedir(dir);
}

bool RemoveIfAbandoned(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd == -1)
    return false;
  struct stat info;
  bool removed = false;
  // The owner's lock stands for as long as it runs; once this process holds
  // the lock, the file is removed only while the name still leads to it.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      NameStillLeadsTo(path, fd))
    removed = unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

FILE* OpenStream(int descriptor) {
  return fdopen(descriptor, "wb");
}

void CloseDescriptor(int descriptor) {
  close(descriptor);
}

bool SyncFile(FILE* stream, std::string& error) {
  if (fsync(fileno(stream)) == 0)
    return true;
  error = std::strerror(errno);
  return false;
}

bool RenameOver(const std::string& from, const std::string& target, std::string& error) {
  // rename(2) would replace a file that may not be written, or a special
  // file; refuse them, as opening them for writing would.
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = std::strerror(EISDIR);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error = "not a regular file";
      return false;
    }
    if (access(target.c_str(), W_OK) != 0) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (rename(from.c_str(), target.c_str()) == 0)
    return true;
  error = std::strerror(errno);
  return false;
}

void SyncFolder(const std::string& folder) {
  // The rename has happened whatever this gives: a failure here cannot
  // bring the old file back, so it is not reported as the write's.
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1)
    return;
  fsync(fd);
  close(fd);
}

bool FollowLinks(const std::string& path, std::string& target, std::string& error) {
  // As many links as the system itself follows in one path.
  const int kMostLinks = 40;
  target = path;
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat info;
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return true;  // the end of the chain; a missing file is made here
    std::string link(4096, '\0');
    const ssize_t length = readlink(target.c_str(), &link[0], link.size());
    if (length < 0 || static_cast<size_t>(length) == link.size()) {
      error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    link.resize(static_cast<size_t>(length));
    // A relative link counts from the folder of the link itself.
    if (link.empty() || link[0] != '/')
      link = target.substr(0, target.rfind('/') + 1) + link;
    target = link;
  }
  error = std::strerror(ELOOP);
  return false;
}

bool LookAtFile(ReplacedFile& file, std::string& error) {
  struct stat info;
  if (stat(file.path.c_str(), &info) != 0) {
    if (errno == ENOENT)
      return true;
    error = std::strerror(errno);
    return false;
  }
  file.exists = true;
  // A folder's count says nothing of hard links; the move refuses it anyway.
  file.links = S_ISREG(info.st_mode) ? static_cast<unsigned long>(info.st_nlink) : 1;
  file.mode = static_cast<unsigned>(info.st_mode & 07777);
  file.owner = static_cast<long long>(info.st_uid);
  file.group = static_cast<long long>(info.st_gid);
  return true;
}

void TakeOverAttributes(FILE* stream, const ReplacedFile& file) {
  const int fd = fileno(stream);
  // The owner first: a change of owner may clear the set-user-ID bits that
  // the mode then puts back. Who may not give the file away may still give
  // it a group of their own; who may not do that keeps theirs.
  const uid_t owner = static_cast<uid_t>(file.owner);
  const gid_t group = static_cast<gid_t>(file.group);
  if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    // The new file stays this user's, as any file they write is.
  }
  if (fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
    // Only the file's owner can change its mode, and this process owns it.
  }
}
