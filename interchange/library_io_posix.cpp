// The pipes of library_io.h on POSIX: pipe(2), named for the library by
// /dev/fd/N, and a std::thread at the other end; for reading on Linux, a
// file in memory (memfd_create) instead.
#include "interchange/library_io.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// The room of a pipe made larger where the system allows it (Linux), so
// that the library writes on while the drainer waits.
const int kPipeRoom = 1 << 20;

bool OpenPipe(int ends[2], std::string& error) {
  if (pipe(ends) != 0) {
    error = std::strerror(errno);
    return false;
  }
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#ifdef F_SETPIPE_SZ
  fcntl(ends[1], F_SETPIPE_SZ, kPipeRoom);
#endif
  return true;
}

// The name by which the library opens a descriptor of its own on `fd`.
std::string NameOf(int fd) {
  return "/dev/fd/" + std::to_string(fd);
}

// Writes all of `bytes` to `fd`; false when a write fails first.
bool WriteAll(int fd, const std::string& bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    at += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Writes `bytes` into the pipe until they are all in or the reader is gone
// (the library may stop reading at an error), then closes it.
void Feed(int fd, const std::string& bytes) {
  // A reader that is gone gives EPIPE here, not a signal that ends the program.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  WriteAll(fd, bytes);
  close(fd);
}

// Reads the pipe to its end; the reason of a failed read in `error`. After
// a short read it waits a millisecond: the library's small writes then
// gather in the pipe, instead of each waking this thread and the two
// taking turns.
void Drain(int fd, std::string& bytes, std::string& error) {
  std::vector<char> block(kPipeRoom);
  for (;;) {
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      error = std::strerror(errno);
    if (got <= 0)
      break;
    bytes.append(block.data(), static_cast<size_t>(got));
    if (static_cast<size_t>(got) < block.size() / 2) {
      const timespec pause = {0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
  close(fd);
}

// The bytes in a file of memory of their own (Linux), which the library then
// reads as any file, with no thread at the other end: -1 where there is no
// such file, or the bytes do not go in.
int MemoryFileOf(const std::string& bytes) {
#if defined(__linux__)
  const int fd = memfd_create("translation", MFD_CLOEXEC);
  if (fd != -1 && !WriteAll(fd, bytes)) {
    close(fd);
    return -1;
  }
  return fd;
#else
  (void)bytes;
  return -1;
#endif
}

}  // namespace

bool CallReadingBytes(const std::string& bytes, const std::function<void(const char*)>& call,
                      std::string& error) {
  const int memory = MemoryFileOf(bytes);
  if (memory != -1) {
    call(NameOf(memory).c_str());
    close(memory);
    return true;
  }
  int ends[2];
  if (!OpenPipe(ends, error))
    return false;
  std::thread feeder(Feed, ends[1], std::cref(bytes));
  call(NameOf(ends[0]).c_str());
  close(ends[0]);  // the last read end: a feeder still writing stops
  feeder.join();
  return true;
}

bool CallWritingBytes(const std::function<void(const char*)>& call, std::string& bytes,
                      std::string& error) {
  bytes.clear();
  int ends[2];
  if (!OpenPipe(ends, error))
    return false;
  std::string readError;
  std::thread drainer(Drain, ends[0], std::ref(bytes), std::ref(readError));
  call(NameOf(ends[1]).c_str());
  close(ends[1]);  // the last write end: the drainer sees the end
  drainer.join();
  if (!readError.empty()) {
    error = readError;
    return false;
  }
  return true;
}
