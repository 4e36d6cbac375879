// End to end, the batch on every core: a folder of many files, large and
// small, with files that cannot be opened, read as text or written among
// them, gives exactly the console bytes and tables of its files converted one
// by one, each alone in a folder of its own, on one core, two or all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "test_util.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;

RunResult RunOn(const std::string& cores, const std::string& dir) {
  if (cores.empty())
    return RunProgram(kTool, {}, dir);
  return RunProgram("/usr/bin/taskset", {"-c", cores, kTool}, dir);
}

TEST(BatchTest, GivesTheBytesOfItsFilesConvertedOneByOne) {
  const std::vector<FolderEntry> entries = BatchEntries(true);
  // Each file alone in a folder of its own.
  std::string expected;
  std::vector<std::string> tables;
  for (const FolderEntry& entry : entries) {
    ScratchDir alone;
    entry.make(alone.path);
    const RunResult run = RunOn("0", alone.path);
    ASSERT_EQ(run.status, 0) << entry.name;
    ASSERT_EQ(run.err, "") << entry.name;
    expected += run.out;
    tables.push_back(TableState(alone.File("b" + entry.name)));
  }
  ASSERT_NE(tables[0], "missing");
  EXPECT_EQ(tables[2], "missing");
  EXPECT_EQ(tables[4], "a folder");
  EXPECT_EQ(tables[6], "missing");
  // All of them in one folder, on one core, on two and on every core.
  for (const std::string cores : {"0", "0,1", ""}) {
    SCOPED_TRACE("cores: " + (cores.empty() ? std::string("all") : cores));
    ScratchDir dir;
    for (const FolderEntry& entry : entries)
      entry.make(dir.path);
    const RunResult run = RunOn(cores, dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Outputs this long are not printed when they differ.
    EXPECT_TRUE(run.out == expected) << "the console bytes differ";
    for (size_t i = 0; i < entries.size(); ++i)
      EXPECT_TRUE(TableState(dir.File("b" + entries[i].name)) == tables[i]) << entries[i].name;
  }
}

// Many small files, more than there are cores: each turn's text in its place.
TEST(BatchTest, ManySmallFilesKeepTheListingsOrder) {
  ScratchDir dir;
  std::string expected;
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "strings.%03d", i);
    const std::string key = "K" + std::to_string(i);
    WriteFileBytes(dir.File(name), SourceFileBytes(u"STR_" + std::u16string(key.begin(), key.end()) +
                                                   u"\nv\\x\n$\n"));
    expected += std::string("Processing '") + name + "'...\r\r\n" +
                "Unknown escape character 'x' - ignoring\r\r\n." + key + " == 'v'\r\r\n" +
                "Done\r\r\n\r\r\n";
  }
  const RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
