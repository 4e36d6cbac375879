// End-to-end helpers around the stand-in game: gamewindow started in a
// folder with a private window directory, and raw requests to its window.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "test_util.h"
#include "unix_socket.h"

const std::string kGameWindow = GAMEWINDOW_PATH;
const std::string kGameReadyLine = "Window 'D3D Window' is open\n";
const std::string kGameClosedLine = "Window closed\n";

// Runs a program with XDG_RUNTIME_DIR set to `runtimeDir`, whose winmsg
// folder is then its window directory.
inline RunOptions WithRuntimeDir(const std::string& runtimeDir) {
  RunOptions options;
  options.env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  return options;
}

inline std::string WindowDir(const std::string& runtimeDir) {
  return runtimeDir + "/winmsg";
}

inline std::string GameSocket(const std::string& runtimeDir) {
  return WindowDir(runtimeDir) + "/D3D Window";
}

// Starts gamewindow in `dir` and waits for its ready line; false when it did not come.
inline bool StartGame(BackgroundProgram& game, const std::string& dir,
                      const std::string& runtimeDir, const std::vector<std::string>& args = {}) {
  StartProgram(game, kGameWindow, args, dir, WithRuntimeDir(runtimeDir));
  return WaitForOutput(game, kGameReadyLine, 20);
}

// Sends `request` to the window at `path`, then reads until the window
// closes the connection or 10 s pass, and gives back what it answered.
inline std::string AskWindow(const std::string& path, const std::string& request) {
  int fd = ConnectUnix(path);
  if (fd < 0)
    return "(no connection)";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return "(send failed)";
  }
  shutdown(fd, SHUT_WR);
  std::string reply;
  pollfd ready = {fd, POLLIN, 0};
  while (poll(&ready, 1, 10000) == 1) {
    char buffer[64];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
      break;
    reply.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return reply;
}

// A request as the window's socket takes it: uint32 message, uint32 0,
// uint64 word parameter, int64 long parameter, little-endian.
inline std::string WindowRequestBytes(uint32_t message, uint64_t wordParam, int64_t longParam) {
  unsigned char bytes[24];
  PutUint32(bytes, message);
  PutUint32(bytes + 4, 0);
  PutUint64(bytes + 8, wordParam);
  PutUint64(bytes + 16, static_cast<uint64_t>(longParam));
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A socket file left behind by a window that ended without removing it.
inline bool LeaveStaleSocket(const std::string& path) {
  int fd = BindUnix(path);
  if (fd >= 0)
    close(fd);
  return fd >= 0;
}
