// OpenRegularFile on POSIX: regular files only, nothing blocks, and the reason for a refusal.
#include "base/open_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "test_util.h"
#include "unix_socket.h"

namespace {

TEST(OpenRegularFileTest, OpensRegularFilesAndLinksToThem) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), "\xFF\xFE");
  // The link's target is relative, so the system resolves it in the scratch folder that holds the
  // link, whatever the current directory is.
  ASSERT_EQ(symlink("strings.eng", dir.File("strings.lnk").c_str()), 0);
  for (const char* name : {"strings.eng", "strings.lnk"}) {
    FileStatus status;
    FILE* stream = OpenRegularFile(dir.File(name), status);
    // An expectation and not an assertion, so a refusal of the first name still lets the second be
    // tried; that is why the close below checks for null.
    EXPECT_NE(stream, nullptr) << name << ": " << status.reason;
    EXPECT_TRUE(status.ok);
    if (stream)
      std::fclose(stream);
  }
}

TEST(OpenRegularFileTest, RefusesEverythingButRegularFiles) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("strings.dir").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("strings.fifo").c_str(), 0644), 0);  // no writer: an open would block
  // Nothing named "missing" is ever made, so the link is there but leads nowhere.
  ASSERT_EQ(symlink("missing", dir.File("strings.dangling").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("strings.dev").c_str()), 0);
  int sock = BindUnix(dir.File("strings.sock"));
  ASSERT_GE(sock, 0);
  struct Case {
    const char* name;
    const char* reason;
    bool missing;
    NotAFile what;  // what the name is instead, when it is there
  };
  // The links are followed: strings.dev is refused for the device it leads to. The dangling link
  // and strings.none give the same reason and both count as missing, so only `what` tells them
  // apart. In strings.none/x the folder itself is absent, which gives the same result as an absent
  // file.
  const Case cases[] = {
      {"strings.dir", "Is a directory", false, NotAFile::kFolder},
      {"strings.fifo", "not a regular file", false, NotAFile::kFifo},
      {"strings.dangling", "No such file or directory", true, NotAFile::kDanglingLink},
      {"strings.dev", "not a regular file", false, NotAFile::kDevice},
      {"strings.sock", "No such device or address", false, NotAFile::kSocket},
      {"strings.none", "No such file or directory", true, NotAFile::kNone},
      {"strings.none/x", "No such file or directory", true, NotAFile::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileStatus status;
    EXPECT_EQ(OpenRegularFile(dir.File(c.name), status), nullptr);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, c.reason);
    EXPECT_EQ(status.missing, c.missing);
    EXPECT_EQ(status.what, c.what);
  }
  // The socket stays open until every case has run.
  close(sock);
}

}  // namespace
