// The atomic file's owner: nothing left behind unless committed, taken names
// passed over, the folder of the target, and the system's reasons.
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

namespace {

class AtomicFileTest : public testing::Test {
 protected:
  ScratchDir dir_;
  InDirectory in_{dir_.path};
};

std::string TempName(int attempt) {
  return "~bs" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

TEST_F(AtomicFileTest, CommitPutsTheWrittenBytesInTheTargetsPlace) {
  WriteFileBytes("bstrings.eng", "older and longer");
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(CreateAtomicFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, TempName(0));
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", TempName(0)}));
  ASSERT_EQ(std::fwrite("new", 1, 3, file.stream), 3u);
  ASSERT_TRUE(CommitAtomicFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_TRUE(file.committed);
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), "new");
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(AtomicFileTest, AnUncommittedFileIsRemovedWhenItsOwnerEnds) {
  {
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(CreateAtomicFile(file, "bstrings.eng", error)) << error;
    std::fputs("half a table", file.stream);
  }
  EXPECT_TRUE(ListDir(".").empty());
}

TEST_F(AtomicFileTest, NamesThatOtherFilesHaveArePassedOverAndLeftAlone) {
  WriteFileBytes(TempName(0), "someone else's");
  ASSERT_EQ(mkdir(TempName(1).c_str(), 0755), 0);
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(CreateAtomicFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, TempName(2));
  ASSERT_TRUE(CommitAtomicFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(ReadFileBytes(TempName(0)), "someone else's");
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", TempName(0), TempName(1)}));
}

TEST_F(AtomicFileTest, TheTemporaryFileGoesIntoTheTargetsFolder) {
  ASSERT_EQ(mkdir("tables", 0755), 0);
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(CreateAtomicFile(file, "tables/bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, "tables/" + TempName(0));
  ASSERT_TRUE(CommitAtomicFile(file, "tables/bstrings.eng", error)) << error;
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"tables"});
  EXPECT_EQ(ListDir("tables"), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(AtomicFileTest, FailuresGiveTheSystemsReasonAndLeaveNothingBehind) {
  AtomicFile missing;
  std::string error;
  EXPECT_FALSE(CreateAtomicFile(missing, "no-such-folder/bstrings.eng", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(missing.stream, nullptr);

  ASSERT_EQ(mkdir("bstrings.eng", 0755), 0);
  {
    AtomicFile file;
    ASSERT_TRUE(CreateAtomicFile(file, "bstrings.eng", error)) << error;
    EXPECT_FALSE(CommitAtomicFile(file, "bstrings.eng", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(file.committed);
  }
  ASSERT_EQ(mkfifo("bstrings.fre", 0644), 0);
  {
    AtomicFile file;
    ASSERT_TRUE(CreateAtomicFile(file, "bstrings.fre", error)) << error;
    EXPECT_FALSE(CommitAtomicFile(file, "bstrings.fre", error));
    EXPECT_EQ(error, "not a regular file");
  }
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", "bstrings.fre"}));
}

TEST_F(AtomicFileTest, AFullDiskFailsTheCommitWithItsReason) {
  FullDiskFolder full(dir_.File("small"), "16k");
  if (!full.disk.mounted)
    GTEST_SKIP() << full.disk.error;
  full.FillUp();
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(CreateAtomicFile(file, full.disk.path + "/bstrings.eng", error)) << error;
  const std::string block(4096, 't');
  std::fwrite(block.data(), 1, block.size(), file.stream);  // fails: no room
  EXPECT_FALSE(CommitAtomicFile(file, full.disk.path + "/bstrings.eng", error));
  EXPECT_EQ(error, "a write to the temporary file failed");
  EXPECT_EQ(file.stream, nullptr);
}

}  // namespace
