// End to end, the batch on every core: a folder of many files, large and
// small, with files that cannot be opened, read as text or written among
// them, gives exactly the console bytes and tables of its files converted one
// by one, each alone in a folder of its own, on one core, two or all of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;

// A source of `count` entries whose keys come in a shuffled order and whose
// values hold escapes, unknown ones too, and units above U+00FF; large
// enough, with a few hundred thousand units, that its parse, sort and write
// are shared out over the cores.
std::string LargeSource(int count, int seed) {
  std::u16string text = u"; strings\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string((i * 7919 + seed) % count);
    const std::u16string key(number.begin(), number.end());
    text += (i % 3 ? u"STR_QUEST_" : u"STR_quest_") + key + u"\r\n";
    text += u"Value " + key + (i % 101 == 0 ? u" \\t" : u"") + (i % 7 == 0 ? u"\\n\u20AC" : u" \u00E9") +
            std::u16string(size_t(i % 40), u'x') + u"\r\n";
    if (i % 50 == 0)
      text += u"; section\r\n";
  }
  return SourceFileBytes(text + u"$\r\nSTR_AFTER\r\nnot read\r\n");
}

// One entry of the folder: its name and how to make it there.
struct FolderEntry {
  std::string name;
  std::function<void(const std::string& folder)> make;
};

FolderEntry Source(const std::string& name, const std::string& bytes) {
  return {name, [name, bytes](const std::string& folder) {
            WriteFileBytes(folder + "/" + name, bytes);
          }};
}

// The files of the batch, in the listing's order.
std::vector<FolderEntry> BatchEntries() {
  const std::string large = LargeSource(40000, 1);
  return {
      Source("strings.a01", large),  // large first: the later ones wait for it
      Source("strings.a02", SourceFileBytes(u"STR_A\nA\\q\n$\n")),
      {"strings.a03", [](const std::string& folder) {  // a folder: cannot be opened
         ASSERT_EQ(mkdir((folder + "/strings.a03").c_str(), 0755), 0);
       }},
      Source("strings.a04", LargeSource(25000, 2)),
      {"strings.a05", [large](const std::string& folder) {  // its table cannot be written
         WriteFileBytes(folder + "/strings.a05", large);
         ASSERT_EQ(mkdir((folder + "/bstrings.a05").c_str(), 0755), 0);
       }},
      Source("strings.a06", "\xEF\xBB\xBF" "STR_A\r\nA\r\n"),  // UTF-8: not converted
      {"strings.a07", [](const std::string& folder) {  // gone since the listing
         ASSERT_EQ(symlink("missing", (folder + "/strings.a07").c_str()), 0);
       }},
      Source("strings.a08", ""),
      Source("strings.a09", SourceFileBytes(u"STR_B\nB\n$\n")),
      Source("strings.a10", LargeSource(30000, 3)),  // large last, after small ones
  };
}

// What a folder holds after a run: each table's bytes, or that it is a
// folder or missing.
std::string TableState(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return "missing";
  if (S_ISDIR(info.st_mode))
    return "a folder";
  return ReadFileBytes(path);
}

RunResult RunOn(const std::string& cores, const std::string& dir) {
  if (cores.empty())
    return RunProgram(kTool, {}, dir);
  return RunProgram("/usr/bin/taskset", {"-c", cores, kTool}, dir);
}

TEST(BatchTest, GivesTheBytesOfItsFilesConvertedOneByOne) {
  const std::vector<FolderEntry> entries = BatchEntries();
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
