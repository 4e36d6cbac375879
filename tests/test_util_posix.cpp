// POSIX parts of the test helpers: folders and child processes.
#include "test_util.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

// Makes and removes scratch folders, mounts small disks, and runs programs or functions in child
// processes. A program goes through StartProgram, where Spawn sets up its descriptors and forks;
// ReadSome then moves its output into the strings of BackgroundProgram, and WaitForExit turns its
// end into a number. The pid and descriptors in that struct are the state these functions share:
// -1 means reaped or closed, and they test for it before acting. RunUnprivileged forks without
// starting a program and gets its text back over a pipe.
std::string MakeTempDir() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The six X must stay at the end, because mkdtemp overwrites
  // them in place with the name it chose.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/buildstrings-test-XXXXXX";
  if (!mkdtemp(&pattern[0]))
    throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Uses lstat, so a symbolic link to a folder is itself unlinked and the folder it points to keeps
// its contents. A path that does not exist is left alone without an error.
void RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return;
  if (S_ISDIR(info.st_mode)) {
    // A test may have taken away its own rights to the folder; listing it and deleting its entries
    // needs them back.
    chmod(path.c_str(), 0700);
    for (const std::string& name : ListDir(path))
      RemoveTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

InDirectory::InDirectory(const std::string& path) {
  char* cwd = getcwd(nullptr, 0);
  if (!cwd)
    throw std::runtime_error("getcwd failed");
  previous = cwd;
  free(cwd);
  if (chdir(path.c_str()) != 0)
    throw std::runtime_error("cannot change to " + path);
}

InDirectory::~InDirectory() {
  if (chdir(previous.c_str()) != 0)
    std::abort();  // every later test would run in the wrong folder
}

// The path is kept for the destructor, which unmounts by name. The error text reads errno straight
// after the mount, before another call can change it.
SmallDisk::SmallDisk(const std::string& where, const std::string& size) : path(where) {
  mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  if (!mounted)
    error = std::string("cannot mount a small tmpfs (") + std::strerror(errno) + "); needs root";
}

// Unmounts only what this object mounted; after a failed mount the path is still a plain folder.
SmallDisk::~SmallDisk() {
  if (mounted)
    umount(path.c_str());
}

const std::string FullDiskFolder::kOlderTable = "an older table";

// The comma expression makes the folder before the constructor of `disk` mounts on it. The result
// of mkdir is ignored, so a folder that is already there will do. The table is written only onto
// the mounted disk, because without the mount it would land on the file system beneath.
FullDiskFolder::FullDiskFolder(const std::string& path, const std::string& size)
    : disk((mkdir(path.c_str(), 0755), path), size) {
  if (disk.mounted)
    WriteFileBytes(path + "/bstrings.eng", kOlderTable);
}

void FullDiskFolder::FillUp() const {
  FillUpDisk(disk.path + "/filler");
}

// The comparison depends on order and ListDir sorts, so `names` must be sorted too. With names
// {"bstrings.eng"} and an extra file "x", the result is "the folder holds bstrings.eng x; ". A
// missing older table makes ReadFileBytes throw.
std::string FullDiskFolder::KeptOlderTable(const std::vector<std::string>& names) const {
  std::string differences;
  std::vector<std::string> found = ListDir(disk.path);
  if (found != names) {
    differences += "the folder holds";
    for (const std::string& name : found)
      differences += " " + name;
    differences += "; ";
  }
  if (ReadFileBytes(disk.path + "/bstrings.eng") != kOlderTable)
    differences += "the older table changed";
  return differences;
}

// The order matters: groups first, then the group id, then the user id, since a process that has
// given up root may no longer change its groups. Setting the real, effective and saved ids
// together leaves no way back to root.
bool BecomeUnprivilegedUser() {
  return setgroups(0, nullptr) == 0 &&
         setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) == 0 &&
         setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) == 0;
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A folder that cannot be opened gives an empty list, just as an empty folder does.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* handle = opendir(dir.c_str());
  if (!handle)
    return names;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Starts `program` in a session of its own with its output on two new pipes,
// whose read ends go to `outFd` and `errFd` (-1 for a closed stdout pipe).
// With `terminalName`, that pseudo-terminal becomes its controlling terminal.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& dir, const RunOptions& options, int& outFd, int& errFd,
            const char* terminalName = nullptr) {
  // Both pipes are close-on-exec, so the started program inherits just the copies that dup2 puts
  // on 0, 1 and 2.
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  if (options.stderrTerminal) {
    // The master side is read as the error pipe would be; the other side is
    // open before the fork, so that the master never reads as hung up early.
    errPipe[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (errPipe[0] < 0 || grantpt(errPipe[0]) != 0 || unlockpt(errPipe[0]) != 0 ||
        !ptsname(errPipe[0]))
      throw std::runtime_error("no pseudo-terminal");
    errPipe[1] = open(ptsname(errPipe[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (errPipe[1] < 0)
      throw std::runtime_error("cannot open the pseudo-terminal");
  } else if (pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int input = -1;
  if (options.input) {
    FILE* file = tmpfile();
    if (!file || fwrite(options.input->data(), 1, options.input->size(), file) !=
                     options.input->size() ||
        fflush(file) != 0)
      throw std::runtime_error("cannot make the input file");
    rewind(file);
    // The duplicate shares its file position with the stream, hence the rewind before it. The
    // temporary file has no name and lives on through this descriptor after fclose.
    input = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    fclose(file);
  }
  // The read end is closed before the fork, so no process holds a reader and the program's first
  // write to standard output fails.
  if (options.closedStdoutPipe) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The new session starts without a controlling terminal; the open below can then make
    // `terminalName` that terminal, because it leaves out O_NOCTTY.
    setsid();
    if (terminalName && open(terminalName, O_RDWR | O_CLOEXEC) < 0)  // the session's first terminal
      _exit(125);
    // An ignored signal stays ignored across exec, so the default is restored in case the test
    // process ignores SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    int null = input >= 0 ? input : open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // This comes before execv, so a relative `program` is looked up from `dir`. Failures reach the
    // parent only as exit statuses: 125 for the terminal, 126 for the folder, 127 for the program.
    if (chdir(dir.c_str()) != 0)
      _exit(126);
    for (const std::string& pair : options.env)
      putenv(strdup(pair.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or reading would never reach the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  if (input >= 0)
    close(input);
  outFd = outPipe[0];
  errFd = errPipe[0];
  return pid;
}

// Gives -1 when WNOHANG finds the child still running, and also when waitpid fails. An exit with 3
// gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
int WaitForExit(pid_t pid, int flags) {
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
  }
  if (ended <= 0)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long long NowMilliseconds() {
  timespec now;
  // The monotonic clock keeps deadlines right when the system time is changed.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads what is there on the program's pipes and terminal, waiting at most
// `milliseconds`; one at its end is closed. False when all are closed.
bool ReadSome(BackgroundProgram& running, int milliseconds) {
  // The three arrays run in parallel: index i is the same stream in each. poll skips entries whose
  // descriptor is negative, so closed streams can stay in place.
  int* owners[3] = {&running.outFd, &running.errFd, &running.terminalFd};
  std::string* sinks[3] = {&running.out, &running.err, &running.terminal};
  pollfd fds[3];
  int watched = 0;
  for (int i = 0; i < 3; ++i) {
    fds[i] = {*owners[i], POLLIN, 0};
    watched += *owners[i] >= 0;
  }
  if (watched == 0)
    return false;
  // A timeout or an interrupted poll also returns true, since something is still open; callers
  // keep their own deadlines.
  if (poll(fds, 3, milliseconds) <= 0)
    return true;
  for (int i = 0; i < 3; ++i) {
    // A hang-up without data must be read as well: that read returns 0 or fails, which gets the
    // descriptor closed. Otherwise poll would report it again at once, forever.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    char buffer[65536];
    ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {  // a terminal's master reads EIO once all is closed
      close(fds[i].fd);
      *owners[i] = -1;
    }
  }
  return true;
}

// Reads until `sink` holds `text`, everything is closed, or `seconds` pass.
bool WaitFor(BackgroundProgram& running, const std::string& sink, const std::string& text,
             int seconds) {
  // The search comes before the first read, so text collected earlier counts even with `seconds`
  // 0. Searching the whole sink again also finds text that arrived split over two reads.
  const long long deadline = NowMilliseconds() + 1000LL * seconds;
  for (;;) {
    if (sink.find(text) != std::string::npos)
      return true;
    long long left = deadline - NowMilliseconds();
    if (left <= 0 || !ReadSome(running, static_cast<int>(left)))
      return false;
  }
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options) {
  BackgroundProgram running;
  StartProgram(running, program, args, dir, options);
  // Output is read to its end before the wait, because a program blocked on a full pipe would
  // never exit.
  while (ReadSome(running, -1)) {
  }
  RunResult result;
  result.status = WaitForExit(running.pid, 0);
  // The child is reaped, so the destructor must not signal a process id that the system may have
  // given away again.
  running.pid = -1;
  result.out = std::move(running.out);
  result.err = std::move(running.err);
  return result;
}

void StartProgram(BackgroundProgram& running, const std::string& program,
                  const std::vector<std::string>& args, const std::string& dir,
                  const RunOptions& options) {
  running.out.clear();
  running.err.clear();
  running.terminal.clear();
  std::string terminalName;
  if (options.controllingTerminal) {
    running.terminalFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (running.terminalFd < 0 || grantpt(running.terminalFd) != 0 ||
        unlockpt(running.terminalFd) != 0 || !ptsname(running.terminalFd))
      throw std::runtime_error("no pseudo-terminal");
    // Copied into a string because ptsname reuses its buffer, and Spawn calls it again when
    // standard error is a terminal.
    terminalName = ptsname(running.terminalFd);
    // Held open until the program ends: a master whose other side nobody has
    // open reads as hung up, before the program has opened it too.
    running.terminalHoldFd = open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  running.pid = Spawn(program, args, dir, options, running.outFd, running.errFd,
                      options.controllingTerminal ? terminalName.c_str() : nullptr);
}

bool WaitForOutput(BackgroundProgram& running, const std::string& text, int seconds) {
  return WaitFor(running, running.out, text, seconds);
}

void CollectOutput(BackgroundProgram& running, int milliseconds) {
  // With a fixed deadline, steady output cannot stretch the time; the loop ends early once
  // everything is closed.
  const long long deadline = NowMilliseconds() + milliseconds;
  for (long long left = milliseconds; left > 0; left = deadline - NowMilliseconds()) {
    if (!ReadSome(running, static_cast<int>(left)))
      return;
  }
}

bool WaitForTerminal(BackgroundProgram& running, const std::string& text, int seconds) {
  return WaitFor(running, running.terminal, text, seconds);
}

void TypeOnTerminal(BackgroundProgram& running, const std::string& text) {
  if (running.terminalFd < 0 || write(running.terminalFd, text.data(), text.size()) < 0)
    throw std::runtime_error("cannot type on the terminal");
}

// Can be called again after the end: `pid` is then -1 and `status` keeps the value from the first
// time.
bool HasEnded(BackgroundProgram& running) {
  if (running.pid <= 0)
    return true;
  int status = WaitForExit(running.pid, WNOHANG);
  if (status < 0)
    return false;
  running.status = status;
  running.pid = -1;
  return true;
}

int WaitForEnd(BackgroundProgram& running, int seconds) {
  const long long deadline = NowMilliseconds() + 1000LL * seconds;
  while (!HasEnded(running)) {
    if (NowMilliseconds() >= deadline) {
      kill(running.pid, SIGKILL);
      running.status = WaitForExit(running.pid, 0);
      running.pid = -1;
      break;
    }
    // Reading while waiting keeps the program from blocking on a full pipe, and the 50 ms limit
    // lets its end be noticed soon. With everything closed ReadSome returns at once, so the sleep
    // stops a busy loop.
    if (!ReadSome(running, 50))
      usleep(10000);
  }
  // Now that the program has ended, the held side must go, or the master would never report its
  // end.
  if (running.terminalHoldFd >= 0)
    close(running.terminalHoldFd);
  running.terminalHoldFd = -1;
  // The rest of what it wrote; a pipe that a child of it still holds open is left.
  while (running.outFd >= 0 || running.errFd >= 0 || running.terminalFd >= 0) {
    pollfd fds[3] = {{running.outFd, POLLIN, 0}, {running.errFd, POLLIN, 0},
                     {running.terminalFd, POLLIN, 0}};
    // Silence for 100 ms ends the reading, so a surviving grandchild that keeps a pipe open cannot
    // hang the test.
    if (poll(fds, 3, 100) <= 0)
      break;
    ReadSome(running, 0);
  }
  for (int* fd : {&running.outFd, &running.errFd, &running.terminalFd}) {
    if (*fd >= 0)
      close(*fd);
    *fd = -1;
  }
  return running.status;
}

// The check on `pid` matters because kill with -1 would signal every process it may reach. For a
// program that has already ended, WaitForEnd still collects the remaining output and closes the
// descriptors.
int StopProgram(BackgroundProgram& running) {
  if (running.pid > 0)
    kill(running.pid, SIGTERM);
  return WaitForEnd(running, 10);
}

std::string RunUnprivileged(const std::string& folder, const std::function<std::string()>& body) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0)
    return "child failed: no pipe";
  pid_t pid = fork();
  if (pid < 0) {
    close(channel[0]);
    close(channel[1]);
    return "child failed: no fork";
  }
  if (pid == 0) {
    close(channel[0]);
    std::string result;
    // The folder is handed over while the child is still root, since the unprivileged user could
    // not do it. Tests not run as root skip both steps.
    if (geteuid() == 0 &&
        (chown(folder.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0 ||
         !BecomeUnprivilegedUser())) {
      result = std::string("child failed: cannot become user ") +
               std::to_string(kUnprivilegedUser) + ": " + std::strerror(errno);
    } else {
      try {
        result = body();
      } catch (const std::exception& thrown) {
        result = std::string("child failed: ") + thrown.what();
      }
    }
    const char* bytes = result.data();
    size_t left = result.size();
    // A pipe may take only part of a long text, so the loop goes on from where the last write
    // stopped.
    while (left > 0) {
      ssize_t written = write(channel[1], bytes, left);
      if (written <= 0)
        break;
      bytes += written;
      left -= static_cast<size_t>(written);
    }
    _exit(0);  // no return into the test runner of the parent
  }
  // While the parent kept this end open, the read loop below would never see the end of the text.
  close(channel[1]);
  std::string result;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    result.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  // The wait follows the reading, so a child with more text than the pipe holds can finish. A
  // child killed by signal 11 gives "child failed: exit status 139", and the text it had sent is
  // dropped.
  int status = WaitForExit(pid, 0);
  if (status != 0)
    return "child failed: exit status " + std::to_string(status);
  return result;
}
