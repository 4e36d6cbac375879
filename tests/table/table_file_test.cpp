// The table file's owner: nothing left behind unless committed, taken names
// passed over, the folder of the target, and the system's reasons.
#include "table/table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

namespace {

// Each test works in a scratch folder of its own and takes a TableFile through its life:
// CreateTableFile opens a temporary file beside the target, the test writes to its stream, and
// CommitTableFile puts it in the target's place. A file that is not committed is removed when its
// TableFile goes out of scope, so several tests use inner blocks to end the owner before they list
// the folder. The listings are the main evidence, since they show both what was kept and what was
// cleared away.
class TableFileTest : public testing::Test {
 protected:
  ScratchDir dir_;
  // Built from dir_.path, so it must be declared after dir_; it is also destroyed first, while the
  // folder's owner still exists.
  InDirectory in_{dir_.path};
};

// The name expected for a given attempt, counted from 0: process 4321 on attempt 2 gives
// "~bs4321-2.tmp". It has to match what CreateTableFile makes.
std::string TempName(int attempt) {
  return "~bs" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

TEST_F(TableFileTest, CommitPutsTheWrittenBytesInTheTargetsPlace) {
  // Longer than the new content, so bytes left over from the old file would show in the final
  // comparison.
  WriteFileBytes("bstrings.eng", "older and longer");
  TableFile file;
  std::string error;
  ASSERT_TRUE(CreateTableFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, TempName(0));
  // Until the commit, the target and the temporary file stand side by side.
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", TempName(0)}));
  ASSERT_EQ(std::fwrite("new", 1, 3, file.stream), 3u);
  ASSERT_TRUE(CommitTableFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_TRUE(file.committed);
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), "new");
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(TableFileTest, AnUncommittedFileIsRemovedWhenItsOwnerEnds) {
  {
    TableFile file;
    std::string error;
    ASSERT_TRUE(CreateTableFile(file, "bstrings.eng", error)) << error;
    std::fputs("half a table", file.stream);
  }
  EXPECT_TRUE(ListDir(".").empty());
}

TEST_F(TableFileTest, NamesThatOtherFilesHaveArePassedOverAndLeftAlone) {
  // A file takes attempt 0 and a directory attempt 1, so both kinds of taken name must lead on to
  // attempt 2.
  WriteFileBytes(TempName(0), "someone else's");
  ASSERT_EQ(mkdir(TempName(1).c_str(), 0755), 0);
  TableFile file;
  std::string error;
  ASSERT_TRUE(CreateTableFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, TempName(2));
  ASSERT_TRUE(CommitTableFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(ReadFileBytes(TempName(0)), "someone else's");
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", TempName(0), TempName(1)}));
}

TEST_F(TableFileTest, TheTemporaryFileGoesIntoTheTargetsFolder) {
  ASSERT_EQ(mkdir("tables", 0755), 0);
  TableFile file;
  std::string error;
  ASSERT_TRUE(CreateTableFile(file, "tables/bstrings.eng", error)) << error;
  EXPECT_EQ(file.tempName, "tables/" + TempName(0));
  ASSERT_TRUE(CommitTableFile(file, "tables/bstrings.eng", error)) << error;
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"tables"});
  EXPECT_EQ(ListDir("tables"), std::vector<std::string>{"bstrings.eng"});
}

TEST_F(TableFileTest, FailuresGiveTheSystemsReasonAndLeaveNothingBehind) {
  TableFile missing;
  std::string error;
  EXPECT_FALSE(CreateTableFile(missing, "no-such-folder/bstrings.eng", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(missing.stream, nullptr);

  ASSERT_EQ(mkdir("bstrings.eng", 0755), 0);
  {
    TableFile file;
    // Creation succeeds although the target is a directory, because only the temporary name is
    // opened; the target's kind matters at the commit.
    ASSERT_TRUE(CreateTableFile(file, "bstrings.eng", error)) << error;
    EXPECT_FALSE(CommitTableFile(file, "bstrings.eng", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(file.committed);
  }
  // A plain rename would replace a FIFO without complaint, so this refusal needs a check of its
  // own, and its reason is not a system message.
  ASSERT_EQ(mkfifo("bstrings.fre", 0644), 0);
  {
    TableFile file;
    ASSERT_TRUE(CreateTableFile(file, "bstrings.fre", error)) << error;
    EXPECT_FALSE(CommitTableFile(file, "bstrings.fre", error));
    EXPECT_EQ(error, "not a regular file");
  }
  // Listed after both inner blocks have ended, when the owners have removed their temporary files;
  // the directory and the FIFO remain.
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"bstrings.eng", "bstrings.fre"}));
}

TEST_F(TableFileTest, AFullDiskFailsTheCommitWithItsReason) {
  FullDiskFolder full(dir_.File("small"), "16k");
  if (!full.disk.mounted)
    GTEST_SKIP() << full.disk.error;
  full.FillUp();
  TableFile file;
  std::string error;
  ASSERT_TRUE(CreateTableFile(file, full.disk.path + "/bstrings.eng", error)) << error;
  const std::string block(4096, 't');
  // The result is left unchecked on purpose of the test: the commit has to notice the failed write
  // by itself.
  std::fwrite(block.data(), 1, block.size(), file.stream);  // fails: no room
  EXPECT_FALSE(CommitTableFile(file, full.disk.path + "/bstrings.eng", error));
  // A fixed text rather than the system's "No space left on device".
  EXPECT_EQ(error, "a write to the temporary file failed");
  // The stream is given up after a failed commit too, just as after a successful one.
  EXPECT_EQ(file.stream, nullptr);
}

}  // namespace
