// POSIX only: a top-level window is a Unix-domain stream socket named after its
// class in the user's window directory; shared by the tool and the stand-in game.
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <string>

// How long the window waits at most for a request to arrive whole and for
// its answer to go out.
const int kWindowWaitMilliseconds = 10000;

// A message as it goes over the connection: 24 bytes, little-endian:
// uint32 message, uint32 0, uint64 word parameter, int64 long parameter.
// The window answers with its result, an 8-byte little-endian int64, once it
// has handled the message.
const size_t kWindowRequestSize = 24;
const size_t kWindowReplySize = 8;

struct WindowRequest {
  uint32_t message = 0;
  uint64_t wordParam = 0;
  int64_t longParam = 0;
};

void EncodeWindowRequest(const WindowRequest& request, unsigned char bytes[kWindowRequestSize]);
WindowRequest DecodeWindowRequest(const unsigned char bytes[kWindowRequestSize]);
void EncodeWindowReply(int64_t result, unsigned char bytes[kWindowReplySize]);

// The room a window's socket path keeps for "/" and its class name.
const size_t kWindowClassRoom = 32;

// "$XDG_RUNTIME_DIR/winmsg" when XDG_RUNTIME_DIR is an absolute path short
// enough for a socket path in it (with kWindowClassRoom to spare), else
// "/tmp/winmsg-<uid>". Both sides find the same directory, so a runtime
// directory that is too long still lets them meet; `note`, when given, then
// says why the other one is used.
std::string WindowDirectoryPath(std::string* note = nullptr);

// True when `path` is a directory itself (not a symbolic link), owned by the
// current user and closed to group and others; otherwise false, with the
// reason in `error`.
bool CheckWindowDirectory(const std::string& path, std::string& error);

// For a window's owner: creates the directory with mode 0700 when it is
// missing, then checks it as CheckWindowDirectory does.
bool MakeWindowDirectory(const std::string& path, std::string& error);

// The socket address of the window of class `className` in `directory`;
// false when the path does not fit into an address.
bool WindowAddress(const std::string& directory, const char* className, sockaddr_un& address);

// True when the process at the other end of the connected socket `fd` runs as
// the current user: the listener for the one who connects, and the one who
// connected for the listener.
bool PeerIsCurrentUser(int fd);

// Writes all of `bytes`; false on any failure. A peer that has gone away
// gives a failure, not SIGPIPE.
bool SendAll(int fd, const unsigned char* bytes, size_t size);

// Reads up to `size` bytes, waiting at most `timeoutMilliseconds` in all, and
// returns how many arrived before the end of the stream, an error or the time-out.
size_t ReceiveAll(int fd, unsigned char* bytes, size_t size, int timeoutMilliseconds);
