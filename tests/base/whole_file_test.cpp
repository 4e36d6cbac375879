// Whole-file reads: every byte as it is, and the system's reason for what
// cannot be read.
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_util.h"

namespace {

TEST(ReadWholeFileTest, ReadsEveryByteAsItIs) {
  ScratchDir dir;
  std::string large;
  // As 7 is odd, the low byte of i * 7 takes all 256 values in each run of 256 bytes: 0, 7, 14 and
  // so on, with 37 * 7 = 259 stored as 3.
  for (int i = 0; i < 200000; ++i)
    large.push_back(static_cast<char>(i * 7));  // zeros and high bytes, past one read block
  // The length 4 is given because the text begins with a zero byte, at which a plain literal would
  // end and leave an empty string.
  const std::string contents[] = {"", std::string("\0\xFF\r\n", 4), large};
  for (const std::string& content : contents) {
    SCOPED_TRACE(testing::Message() << content.size() << " bytes");
    WriteFileBytes(dir.File("file"), content);
    // Old contents must be replaced and not added to; the empty file shows that they go even when
    // no byte is read.
    std::string bytes = "stale";
    const FileStatus read = ReadWholeFile(dir.File("file"), bytes);
    EXPECT_TRUE(read) << read.reason;
    EXPECT_TRUE(bytes == content);
  }
}

TEST(ReadWholeFileTest, WhatCannotBeReadGivesItsReason) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);  // no writer: a read would block
  WriteFileBytes(dir.File("ten"), std::string(10, 't'));
  struct Case {
    const char* name;
    uint64_t limit;
    const char* reason;
    bool missing;
  };
  // The limit is the first size refused: ten bytes fail a limit of 10, and the reason names the
  // largest size allowed, 10 - 1 = 9.
  const Case cases[] = {
      {"missing", UINT64_MAX, "No such file or directory", true},
      {"folder", UINT64_MAX, "Is a directory", false},
      {"fifo", UINT64_MAX, "not a regular file", false},
      {"ten", 10, "larger than 9 bytes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    const FileStatus read = ReadWholeFile(dir.File(c.name), bytes, c.limit);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.reason, c.reason);
    EXPECT_EQ(read.missing, c.missing);
  }
  std::string bytes;
  // One more than the file's size is enough for it to be read whole.
  const FileStatus read = ReadWholeFile(dir.File("ten"), bytes, 11);
  EXPECT_TRUE(read) << read.reason;
  EXPECT_EQ(bytes, std::string(10, 't'));
}

}  // namespace
