// Whole-file reads: every byte as it is, and the system's reason for what
// cannot be read.
#include "source/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_util.h"

namespace {

TEST(ReadWholeFileTest, ReadsEveryByteAsItIs) {
  ScratchDir dir;
  std::string large;
  for (int i = 0; i < 200000; ++i)
    large.push_back(static_cast<char>(i * 7));  // zeros and high bytes, past one read block
  // The length 4 keeps the leading zero byte, which would otherwise end the string at once.
  const std::string contents[] = {"", std::string("\0\xFF\r\n", 4), large};
  for (const std::string& content : contents) {
    SCOPED_TRACE(testing::Message() << content.size() << " bytes");
    WriteFileBytes(dir.File("file"), content);
    // A read must replace old content, even when the file is empty.
    std::string bytes = "stale";
    std::string error;
    EXPECT_TRUE(ReadWholeFile(dir.File("file"), bytes, error)) << error;
    // Unlike EXPECT_EQ, this does not print both strings, up to 200000 bytes each, on a mismatch.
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
    // The first size that is refused: ten bytes fail at limit 10, hence "larger than 9 bytes", and
    // pass at limit 11 below.
    uint64_t limit;
    const char* error;
  };
  const Case cases[] = {
      {"missing", UINT64_MAX, "No such file or directory"},
      {"folder", UINT64_MAX, "Is a directory"},
      {"fifo", UINT64_MAX, "not a regular file"},
      {"ten", 10, "larger than 9 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(dir.File(c.name), bytes, error, c.limit));
    // The reason comes without the file's name, so a caller that wants it shown has to add it.
    EXPECT_EQ(error, c.error);
  }
  std::string bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(dir.File("ten"), bytes, error, 11)) << error;
  EXPECT_EQ(bytes, std::string(10, 't'));
}

}  // namespace
