// The atomic file's owner: nothing left behind unless committed, taken names
// passed over, the folder of the target, and the system's reasons; and the
// replacement that follows links and keeps the old file's mode and owner.
#include "base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What FindReplacedFile makes of a name, and where ReplaceFileAtomically
// then puts the bytes.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link name, what it holds
  std::string written;                                     // the name written to
  std::string found;                                       // where the bytes land
};

TEST_F(AtomicFileTest, ReplacementWritesThroughSymbolicLinks) {
  const std::vector<LinkCase> cases = {
      {"no link", {}, "strings.ger", "strings.ger"},
      {"a relative link", {{"strings.ger", "real/strings.ger"}}, "strings.ger", "real/strings.ger"},
      {"relative to the link's own folder", {{"real/alias.ger", "strings.ger"}}, "real/alias.ger",
       "real/strings.ger"},
      {"a chain of links",
       {{"strings.ger", "hop"}, {"hop", "real/strings.ger"}}, "strings.ger", "real/strings.ger"},
      {"an absolute link", {{"strings.ger", "ABSOLUTE/real/strings.ger"}}, "strings.ger",
       "ABSOLUTE/real/strings.ger"},
      {"a link to a file not made yet", {{"strings.ger", "real/new.ger"}}, "strings.ger",
       "real/new.ger"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir folder;
    InDirectory in(folder.path);
    ASSERT_EQ(mkdir("real", 0755), 0);
    WriteFileBytes("real/strings.ger", "old");
    auto resolve = [&](std::string text) {
      const size_t at = text.find("ABSOLUTE");
      return at == std::string::npos ? text : text.replace(at, 8, folder.path);
    };
    for (const auto& link : c.links)
      ASSERT_EQ(symlink(resolve(link.second).c_str(), link.first.c_str()), 0);
    ReplacedFile file;
    std::string error;
    ASSERT_TRUE(FindReplacedFile(c.written, file, error)) << error;
    EXPECT_EQ(file.path, resolve(c.found));
    ASSERT_TRUE(ReplaceFileAtomically(file, "new", error)) << error;
    EXPECT_EQ(ReadFileBytes(resolve(c.found)), "new");
    EXPECT_EQ(ReadFileBytes(c.written), "new");  // read through the links, which stay links
    for (const auto& link : c.links) {
      struct stat info;
      ASSERT_EQ(lstat(link.first.c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode)) << link.first;
    }
  }
}

TEST_F(AtomicFileTest, ALoopOfLinksIsRefused) {
  ASSERT_EQ(symlink("b", "a"), 0);
  ASSERT_EQ(symlink("a", "b"), 0);
  ReplacedFile file;
  std::string error;
  EXPECT_FALSE(FindReplacedFile("a", file, error));
  EXPECT_EQ(error, "Too many levels of symbolic links");
}

TEST_F(AtomicFileTest, ReplacementKeepsTheModeAndTheOwner) {
  WriteFileBytes("strings.fre", "old");
  ASSERT_EQ(chmod("strings.fre", 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("strings.fre", kUnprivilegedUser, kUnprivilegedUser), 0);
  }
  ReplacedFile file;
  std::string error;
  ASSERT_TRUE(FindReplacedFile("strings.fre", file, error)) << error;
  EXPECT_TRUE(file.exists);
  EXPECT_EQ(file.links, 1u);
  ASSERT_TRUE(ReplaceFileAtomically(file, "new", error)) << error;
  struct stat info;
  ASSERT_EQ(stat("strings.fre", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, kUnprivilegedUser);
    EXPECT_EQ(info.st_gid, kUnprivilegedUser);
  }
  EXPECT_EQ(ReadFileBytes("strings.fre"), "new");
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"strings.fre"});

  // A new file gets the mode that new files get.
  ASSERT_TRUE(FindReplacedFile("new.po", file, error)) << error;
  EXPECT_FALSE(file.exists);
  EXPECT_EQ(file.links, 0u);
  const mode_t mask = umask(022);
  ASSERT_TRUE(ReplaceFileAtomically(file, "x", error)) << error;
  umask(mask);
  ASSERT_EQ(stat("new.po", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(AtomicFileTest, HardLinksAreCountedForTheCallerToDecide) {
  WriteFileBytes("strings.fre", "old");
  ASSERT_EQ(link("strings.fre", "copy.fre"), 0);
  ReplacedFile file;
  std::string error;
  ASSERT_TRUE(FindReplacedFile("strings.fre", file, error)) << error;
  EXPECT_EQ(file.links, 2u);
}

TEST_F(AtomicFileTest, AnOwnerThatMayNotBeGivenStaysTheWriters) {
  // An unprivileged user replacing a file of another user's group that it
  // is no member of: its own file, with the old mode.
  ScratchDir shared;
  const std::string result = RunUnprivileged(shared.path, [&] {
    const std::string name = shared.File("strings.fre");
    WriteFileBytes(name, "old");
    if (chmod(name.c_str(), 0664) != 0)
      return std::string("chmod failed");
    ReplacedFile file;
    std::string error;
    if (!FindReplacedFile(name, file, error))
      return error;
    file.owner = 0;  // as if root owned it
    file.group = 0;
    if (!ReplaceFileAtomically(file, "new", error))
      return error;
    struct stat info;
    stat(name.c_str(), &info);
    return std::to_string(info.st_uid == getuid()) + std::to_string(info.st_gid == getgid()) + " " +
           std::to_string(info.st_mode & 07777) + " " + ReadFileBytes(name);
  });
  EXPECT_EQ(result, "11 " + std::to_string(0664) + " new");
}

// A process number that no process has: beyond the largest the system gives.
const char kEndedProcess[] = "99999999";

// A child that runs until it is killed, for a process number in use.
struct RunningChild {
  RunningChild() {
    pid = fork();
    if (pid == 0) {
      pause();
      _exit(0);
    }
  }
  ~RunningChild() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid;
};

// A temporary file that a run killed during its write leaves is removed by
// the next write into that folder, but a file of a process that still runs,
// one that a process holds, and every other name stay.
TEST_F(AtomicFileTest, TemporaryFilesOfEndedRunsAreRemovedAndOthersKept) {
  RunningChild child;
  ASSERT_GT(child.pid, 0);
  const std::string running = std::to_string(child.pid);
  ASSERT_EQ(mkdir("tables", 0755), 0);
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {std::string("~bs") + kEndedProcess + "-0.tmp", true},
      {std::string("~bs") + kEndedProcess + "-17.tmp", true},
      {"~bs" + running + "-0.tmp", false},           // its process still runs
      {"~bs" + std::to_string(getpid()) + "-5.tmp", false},  // this process's own
      {std::string("~bs") + kEndedProcess + "-1.tmp.bak", false},
      {std::string("~bs") + kEndedProcess + ".tmp", false},
      {std::string("~bs") + kEndedProcess + "-x.tmp", false},
      {"~bs-1.tmp", false},
      {"~bs1234567890-0.tmp", false},
      {"tables", false},
  };
  for (const Case& c : cases) {
    if (c.name != "tables")
      WriteFileBytes(c.name, "left by " + c.name);
  }
  // Held by a process (here this one, through a lock as an owner takes it),
  // whatever the number in its name.
  const std::string held = std::string("~bs") + kEndedProcess + "-3.tmp";
  WriteFileBytes(held, "held");
  const int heldFd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(flock(heldFd, LOCK_EX), 0);
  // A folder named like a temporary file.
  const std::string folderLike = std::string("~bs") + kEndedProcess + "-4.tmp";
  ASSERT_EQ(mkdir(folderLike.c_str(), 0755), 0);
  // Only the target's folder is looked at.
  const std::string elsewhere = std::string("tables/~bs") + kEndedProcess + "-0.tmp";
  WriteFileBytes(elsewhere, "in another folder");

  std::string error;
  ASSERT_TRUE(WriteFileAtomically("bstrings.eng", "table", error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathExists(c.name), !c.removed);
  }
  EXPECT_EQ(ReadFileBytes(held), "held");
  EXPECT_TRUE(PathExists(folderLike));
  EXPECT_EQ(ReadFileBytes(elsewhere), "in another folder");
  close(heldFd);

  ASSERT_TRUE(WriteFileAtomically("tables/bstrings.eng", "table", error)) << error;
  EXPECT_EQ(ListDir("tables"), std::vector<std::string>{"bstrings.eng"});
  // Once nobody holds it, the file of the ended process goes too.
  ASSERT_TRUE(WriteFileAtomically("bstrings.eng", "table", error)) << error;
  EXPECT_FALSE(PathExists(held));
}

// A temporary file in use is held while it is written: another process's
// clean-up leaves it, and the commit puts it in place.
TEST_F(AtomicFileTest, AFileInUseIsNotTakenForAnAbandonedOne) {
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(CreateAtomicFile(file, "bstrings.eng", error)) << error;
  std::fputs("the new table", file.stream);
  // Another process that finds it (the name's process number is taken for
  // one that has ended, as a process of another system's numbers would be).
  const std::string foreign = std::string("~bs") + kEndedProcess + "-0.tmp";
  ASSERT_EQ(link(file.tempName.c_str(), foreign.c_str()), 0);
  const pid_t cleaner = fork();
  if (cleaner == 0) {
    bool created;
    {
      AtomicFile other;
      std::string otherError;
      created = CreateAtomicFile(other, "bstrings.fre", otherError);
    }
    _exit(created ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(cleaner, &status, 0), cleaner);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(PathExists(foreign));
  ASSERT_EQ(unlink(foreign.c_str()), 0);
  ASSERT_TRUE(CommitAtomicFile(file, "bstrings.eng", error)) << error;
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), "the new table");
}

}  // namespace
