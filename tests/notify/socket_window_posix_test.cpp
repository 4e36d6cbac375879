// POSIX windows: where the window directory is, which directories are
// refused, the peer check on both ends, and the bytes of a request.
#include "notify/socket_window.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_util.h"
#include "unix_socket.h"

namespace {

// Sets XDG_RUNTIME_DIR (nullptr: unsets it) and puts the old value back at the end.
struct RuntimeDirSetting {
  // Copies the old value before changing anything, because the pointer from getenv may no longer
  // hold after setenv or unsetenv.
  explicit RuntimeDirSetting(const char* value) {
    const char* old = getenv("XDG_RUNTIME_DIR");
    hadOld = old != nullptr;
    if (old)
      oldValue = old;
    if (value)
      setenv("XDG_RUNTIME_DIR", value, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  // An empty old value and an unset variable need different treatment, which is why hadOld is kept
  // beside oldValue.
  ~RuntimeDirSetting() {
    if (hadOld)
      setenv("XDG_RUNTIME_DIR", oldValue.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  bool hadOld = false;
  std::string oldValue;
};

// A relative, empty or unset runtime directory leads to a path in /tmp that ends in the effective
// user id, such as /tmp/winmsg-1000 for user 1000. None of these cases leaves a note; that is kept
// for a path that is too long.
TEST(WindowDirectoryPathTest, TheRuntimeDirectoryWhenAbsoluteElseTmp) {
  const std::string fallback = "/tmp/winmsg-" + std::to_string(geteuid());
  struct Case {
    const char* runtimeDir;
    std::string path;
  };
  const Case cases[] = {
      {"/run/user/1000", "/run/user/1000/winmsg"},
      {"/tmp/x y", "/tmp/x y/winmsg"},
      {"run/user/1000", fallback},
      {"", fallback},
      {nullptr, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtimeDir ? c.runtimeDir : "(unset)");
    RuntimeDirSetting setting(c.runtimeDir);
    std::string note;
    EXPECT_EQ(WindowDirectoryPath(&note), c.path);
    EXPECT_EQ(note, "");
  }
}

// A runtime directory too long for a socket path in it: both sides take the
// other directory, and the note says why.
TEST(WindowDirectoryPathTest, ARuntimeDirectoryTooLongForASocketFallsBack) {
  const std::string fallback = "/tmp/winmsg-" + std::to_string(geteuid());
  // With "/winmsg" 75 characters: 75 + "/" + 31 + the zero byte fill the 108 of sun_path.
  const std::string longest = "/" + std::string(sizeof(sockaddr_un{}.sun_path) - 41, 'r');
  // With 108 bytes in sun_path, longest has 1 + 67 = 68 characters and 75 with "/winmsg". One more
  // makes 76, the first length that is refused.
  const std::string tooLong = longest + "r";
  {
    // Lives in a block of its own so that the variable is restored before the next setting reads
    // and saves it.
    RuntimeDirSetting setting(longest.c_str());
    EXPECT_EQ(WindowDirectoryPath(), longest + "/winmsg");
    sockaddr_un address;
    // A name of 31 characters is the longest that still fits at this limit, which shows that the
    // limit is not too generous.
    EXPECT_TRUE(WindowAddress(WindowDirectoryPath(), std::string(31, 'c').c_str(), address));
  }
  RuntimeDirSetting setting(tooLong.c_str());
  std::string note;
  EXPECT_EQ(WindowDirectoryPath(&note), fallback);
  // The note is optional, and leaving it out must not change the path chosen.
  EXPECT_EQ(WindowDirectoryPath(), fallback);
  EXPECT_EQ(note, "XDG_RUNTIME_DIR is too long for a socket path in it (76 of at most 75 "
                  "characters for " + tooLong + "/winmsg); the window is in " + fallback +
                  " instead");
}

// One permission bit for group or others is enough to refuse a directory, as 0701 shows. The
// sticky bit grants them nothing, so 01700 passes.
TEST(CheckWindowDirectoryTest, OnlyAPrivateDirectoryOfOurOwnPasses) {
  ScratchDir base;
  // The mode is set by chmod because the umask could take bits away from the one given to mkdir. A
  // failed assertion here leaves only the lambda, not the test.
  auto makeDir = [&base](const char* name, mode_t mode) {
    ASSERT_EQ(mkdir(base.File(name).c_str(), 0700), 0);
    ASSERT_EQ(chmod(base.File(name).c_str(), mode), 0);
  };
  makeDir("private", 0700);
  makeDir("group", 0750);
  makeDir("others", 0701);
  makeDir("sticky", 01700);
  // The link leads to the directory that passes by itself, so it can only be refused for being a
  // link.
  ASSERT_EQ(symlink("private", base.File("link").c_str()), 0);
  WriteFileBytes(base.File("file"), "");
  struct Case {
    const char* name;
    std::string error;  // empty: passes
  };
  std::vector<Case> cases = {
      {"private", ""},
      {"sticky", ""},
      {"group", base.File("group") + " is open to group or others (mode 0750)"},
      {"others", base.File("others") + " is open to group or others (mode 0701)"},
      {"link", base.File("link") + " is a symbolic link"},
      {"file", base.File("file") + " is not a directory"},
      {"missing", "cannot examine " + base.File("missing") + ": No such file or directory"},
  };
  // Giving a directory to another user takes root, so this case is added only then; other runs
  // check the rest.
  if (geteuid() == 0) {
    makeDir("foreign", 0700);
    ASSERT_EQ(chown(base.File("foreign").c_str(), kOtherUser, kOtherUser), 0);
    cases.push_back({"foreign", base.File("foreign") + " belongs to user 65534"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The result and the text must agree: true goes with an empty error, false with the exact
    // message.
    EXPECT_EQ(CheckWindowDirectory(base.File(c.name), error), c.error.empty());
    EXPECT_EQ(error, c.error);
  }
}

TEST(MakeWindowDirectoryTest, CreatesItPrivateAndLeavesAnUnsafeOneAsItIs) {
  ScratchDir base;
  const std::string path = base.File("winmsg");
  mode_t oldMask = umask(0);  // the mode must not depend on the umask
  std::string error;
  // With the umask at 0, mkdir takes away no bits, so the 0700 found below is what the function
  // itself set. The mask is put back before the assertion, which would leave the test on failure.
  bool made = MakeWindowDirectory(path, error);
  umask(oldMask);
  ASSERT_TRUE(made) << error;
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_TRUE(MakeWindowDirectory(path, error)) << error;  // already there

  // A directory that is already there but too open is refused and not repaired: its mode must
  // still be 0755 afterwards.
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  EXPECT_FALSE(MakeWindowDirectory(path, error));
  EXPECT_EQ(error, path + " is open to group or others (mode 0755)");
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // Missing parents are not created.
  EXPECT_FALSE(MakeWindowDirectory(base.File("no/such/parent"), error));
  EXPECT_EQ(error, "cannot create " + base.File("no/such/parent") + ": No such file or directory");
}

// A request is three fields of 8 bytes, lowest byte first. 1078 is 0x436 and so starts 36 04; 173
// is 0xAD.
TEST(WindowRequestTest, TheBytesOfRequestsAndReplies) {
  unsigned char bytes[kWindowRequestSize];
  EncodeWindowRequest({1078, 0, 173}, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
            Bytes({0x36, 0x04, 0, 0, 0, 0, 0, 0,  //
                   0, 0, 0, 0, 0, 0, 0, 0,        //
                   0xAD, 0, 0, 0, 0, 0, 0, 0}));
  // Tells the two ways of widening apart: the message 0xFFFFFFFE is filled up with zero bytes,
  // while the negative -2 is filled up with FF. The middle value has eight different bytes, so a
  // swapped or lost one shows.
  const WindowRequest wide = {0xFFFFFFFE, 0x1122334455667788, -2};
  EncodeWindowRequest(wide, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
            Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,              //
                   0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  //
                   0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  WindowRequest back = DecodeWindowRequest(bytes);
  EXPECT_EQ(back.message, wide.message);
  EXPECT_EQ(back.wordParam, wide.wordParam);
  EXPECT_EQ(back.longParam, wide.longParam);

  unsigned char reply[kWindowReplySize];
  EncodeWindowReply(0, reply);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), sizeof reply), std::string(8, '\0'));
  // Replies are signed too: -1 fills all 8 bytes with FF.
  EncodeWindowReply(-1, reply);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), sizeof reply), std::string(8, '\xFF'));
}

// Both ends of a socketpair belong to this process, so each must accept the other. A descriptor
// that is not open counts as a refusal.
TEST(PeerIsCurrentUserTest, OurOwnPeer) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(PeerIsCurrentUser(pair[0]));
  EXPECT_TRUE(PeerIsCurrentUser(pair[1]));
  close(pair[0]);
  close(pair[1]);
  EXPECT_FALSE(PeerIsCurrentUser(-1));
}

TEST(PeerIsCurrentUserTest, AListenerOfAnotherUser) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run a process as another user";
  ScratchDir dir;
  const std::string path = dir.File("w");
  // Bound by root, listening as the other user: the peer seen by whoever connects.
  pid_t pid = ListenAsOtherUser(path);
  ASSERT_GT(pid, 0);
  // Made right after the pid is known to be valid, so that it covers the child through the checks
  // that follow.
  ChildGuard guard(pid);
  int fd = ConnectUnix(path);
  EXPECT_GE(fd, 0);
  EXPECT_FALSE(PeerIsCurrentUser(fd));
  close(fd);
}

// The opposite direction: here the test listens as root and the side that connects is the other
// user.
TEST(PeerIsCurrentUserTest, AConnectionFromAnotherUser) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run a process as another user";
  ScratchDir dir;
  // The other user must be able to pass through the scratch directory and, on Linux, needs write
  // permission on the socket to connect. Without both modes the child would fail before any peer
  // check.
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  const std::string path = dir.File("w");
  // Listening starts before the fork, so the child cannot try to connect too early.
  int listener = ListenUnix(path);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Must come before the connection, since the peer's identity is recorded when it connects.
    DropToOtherUser();
    if (ConnectUnix(path) < 0)
      _exit(5);
    sleep(60);  // until killed, and ends by itself should the test die
    _exit(0);
  }
  ChildGuard guard(pid);
  // Waits first because accept would block without end if the child had failed to connect.
  ASSERT_TRUE(WaitReadable(listener));
  int accepted = accept(listener, nullptr, nullptr);
  EXPECT_GE(accepted, 0);
  EXPECT_FALSE(PeerIsCurrentUser(accepted));
  close(accepted);
  close(listener);
}

}  // namespace
