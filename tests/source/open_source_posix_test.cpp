// OpenSourceFile on POSIX: regular files only, and nothing blocks.
#include "source/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "test_util.h"
#include "unix_socket.h"

namespace {

// The link's target is relative and so resolved from the scratch directory, not from the current
// one.
TEST(OpenSourceFileTest, OpensRegularFilesAndLinksToThem) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), "\xFF\xFE");
  ASSERT_EQ(symlink("strings.eng", dir.File("strings.lnk").c_str()), 0);
  for (const char* name : {"strings.eng", "strings.lnk"}) {
    FILE* stream = OpenSourceFile(dir.File(name));
    EXPECT_NE(stream, nullptr) << name;
    // A failed expectation does not end the loop, and fclose must not be given a null pointer.
    if (stream)
      std::fclose(stream);
  }
}

// What a link leads to decides: one to a device or to nothing is refused, though links as such are
// allowed. "strings.none" is never created and stands for a missing file.
TEST(OpenSourceFileTest, RefusesEverythingButRegularFiles) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("strings.dir").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("strings.fifo").c_str(), 0644), 0);  // no writer: an open would block
  ASSERT_EQ(symlink("missing", dir.File("strings.dangling").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("strings.dev").c_str()), 0);
  // Kept open until after the loop, so that the socket is still bound while its name is tried.
  int sock = BindUnix(dir.File("strings.sock"));
  ASSERT_GE(sock, 0);
  for (const char* name : {"strings.dir", "strings.fifo", "strings.dangling", "strings.dev",
                           "strings.sock", "strings.none"}) {
    EXPECT_EQ(OpenSourceFile(dir.File(name)), nullptr) << name;
  }
  close(sock);
}

}  // namespace
