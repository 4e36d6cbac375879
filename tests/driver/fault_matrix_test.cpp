// End to end, the faults a folder or the machine can throw at a run: a disk
// that fills up during a write, a run killed in the middle of a write, a
// reader that goes away, a source cut and rewritten while it is read, files
// too short for any text, huge lines and files without a line feed. Every run is bounded in time; console and table bytes
// are compared exactly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "base/key_fold.h"
#include "table/table_reader.h"
#include "table_bytes.h"
#include "test_util.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;
const std::string kDone = "Done\r\r\n\r\r\n";
const std::string kMissingEndLine = "Missing end line - stopping at end of file\r\r\n";
const std::string kEmptyTable = "FCOL" + std::string(4, '\0');

// Runs the tool in `dir`, killed when it has not ended after `seconds`: a
// hang fails the test instead of stalling the suite.
RunResult RunBounded(const std::string& dir, const RunOptions& options = RunOptions(),
                     int seconds = 60) {
  BackgroundProgram running;
  StartProgram(running, kTool, {}, dir, options);
  RunResult result;
  result.status = WaitForEnd(running, seconds);
  result.out = running.out;
  result.err = running.err;
  EXPECT_NE(result.status, 128 + SIGKILL) << "no end within " << seconds << " s";
  return result;
}

std::string Processing(const std::string& name) {
  return "Processing '" + name + "'...\r\r\n";
}

// The table that the writer makes of entries that are already in key order.
std::string TableOf(const std::vector<std::pair<std::string, std::u16string>>& entries) {
  EntryList list;
  for (const auto& entry : entries)
    AddEntry(list, entry.first, entry.second);
  return TableBytes(list);
}

const std::string kSmallSource = SourceFileBytes(u"STR_A\nB\n$\n");
const std::string kSmallTable = TableOf({{"A", u"B"}});
const std::string kSmallRun = "A == 'B'\r\r\n" + kDone;

// A disk that is full before the run, and one that has room for the small
// files but not for the big table: each failed table leaves the older one as
// it was and no file behind, and the next file is converted, also when its
// turn runs beside the big one's (it waits until the big table has failed
// and asks for its room again).
TEST(FaultMatrixTest, AFullDiskKeepsTheOlderTable) {
  struct Case {
    const char* name;
    const char* size;
    bool fullBeforeTheRun;  // else only the big table finds no room
    int entries;
    size_t valueLength;
  };
  const Case cases[] = {
      {"full before the run", "128k", true, 400, 60},
      {"full during the write", "64k", false, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir outside;
    ScratchDir dir;
    FullDiskFolder folder(dir.path, c.size);
    if (!folder.disk.mounted)
      GTEST_SKIP() << folder.disk.error;
    // Keys in file order; the echo shows them sorted.
    std::u16string text;
    std::vector<std::string> keys;
    for (int i = 0; i < c.entries; ++i) {
      char key[16];
      if (c.fullBeforeTheRun)
        std::snprintf(key, sizeof key, "KEY_%c", 'A' + i % 26);
      else
        std::snprintf(key, sizeof key, "KEY_%04d", i);
      keys.push_back(key);
      text += u"STR_" + std::u16string(key, key + std::strlen(key)) + u"\n" +
              std::u16string(c.valueLength, u'v') + u"\n";
    }
    std::sort(keys.begin(), keys.end());
    std::string echo;
    for (const std::string& key : keys)
      echo += key + " == '" + std::string(c.valueLength, 'v') + "'\r\r\n";
    std::string expected = Processing("strings.eng") + echo +
                           "Could not write file 'bstrings.eng'\r\r\n" + kDone +
                           Processing("strings.fre");
    std::vector<std::string> names = {"bstrings.eng", "strings.eng", "strings.fre"};
    if (c.fullBeforeTheRun) {
      WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(text + u"$\n"));
      WriteFileBytes(dir.File("strings.fre"), kSmallSource);
      folder.FillUp();
      expected += "A == 'B'\r\r\nCould not write file 'bstrings.fre'\r\r\n" + kDone;
      names.insert(names.begin() + 1, "filler");
    } else {
      // The source lies elsewhere; only its table, about 190 KB, goes to the small disk.
      WriteFileBytes(outside.File("strings.eng"), SourceFileBytes(text + u"$\n"));
      ASSERT_EQ(symlink(outside.File("strings.eng").c_str(), dir.File("strings.eng").c_str()), 0);
      WriteFileBytes(dir.File("strings.fre"), kSmallSource);
      expected += kSmallRun;
      names.insert(names.begin() + 1, "bstrings.fre");
    }

    RunResult run = RunBounded(dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Whole outputs this long are not printed when they differ; their ends are.
    EXPECT_TRUE(run.out == expected) << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0);
    EXPECT_EQ(folder.KeptOlderTable(names), "");
    if (!c.fullBeforeTheRun) {
      EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kSmallTable);
    }
  }
}

// The table file cannot be put on disk (its fsync fails, as on a disk that
// reports an I/O error): the run says so for that table and goes on, the
// older table stays byte for byte, and the temporary file is gone. A writer
// that left out the fsync would put the new table in place here.
TEST(FaultMatrixTest, ATableThatCannotBePutOnDiskKeepsTheOlderTable) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), kSmallSource);
  WriteFileBytes(dir.File("bstrings.eng"), FullDiskFolder::kOlderTable);
  RunOptions options;
  options.env.push_back(std::string("LD_PRELOAD=") + FSYNC_FAILS_PATH);
  // A sanitizer build has its runtime linked in, after the preloaded library.
  const char* asan = getenv("ASAN_OPTIONS");
  options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                        "verify_asan_link_order=0");
  RunResult run = RunBounded(dir.path, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Processing("strings.eng") + "A == 'B'\r\r\n" +
                         "Could not write file 'bstrings.eng'\r\r\n" + kDone);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), FullDiskFolder::kOlderTable);
  EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{"bstrings.eng", "strings.eng"}));
  // Without the fault the same folder converts.
  RunResult plain = RunBounded(dir.path);
  EXPECT_EQ(plain.out, Processing("strings.eng") + kSmallRun);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kSmallTable);
}

off_t FileSize(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
}

// Starts the tool in `dir` with its output thrown away, so that nothing
// holds it up but its own work.
pid_t StartQuietly(const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0)
      _exit(126);
    execl(kTool.c_str(), kTool.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

struct KillOutcome {
  bool stoppedMidWrite = false;    // stopped while a new file of its own was there
  std::set<std::string> newNames;  // every name that appeared during the run
};

// Runs the tool and, as soon as a new file of its own holds more than
// `bytes` (only the temporary file of a large table gets there), stops it,
// checks that this file is still there (so the table has not been put in
// place yet) and kills it. Bounded by `seconds`.
KillOutcome KillInTheMiddleOfTheWrite(const std::string& dir, off_t bytes, int seconds) {
  std::vector<std::string> before = ListDir(dir);
  const std::set<std::string> initial(before.begin(), before.end());
  KillOutcome outcome;
  pid_t pid = StartQuietly(dir);
  if (pid < 0)
    return outcome;
  int status;
  for (int round = 0; round < seconds * 2000; ++round) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return outcome;  // it ended before the write could be caught
    std::string large;  // the temporary file of the large table
    for (const std::string& name : ListDir(dir)) {
      if (!initial.count(name)) {
        outcome.newNames.insert(name);
        if (!StartsWithFolded(name, "bstrings.") && FileSize(dir + "/" + name) > bytes)
          large = name;
      }
    }
    if (!large.empty()) {
      // Once it is stopped for sure, the file still there means that the
      // table has not been put in its place.
      kill(pid, SIGSTOP);
      waitpid(pid, &status, WUNTRACED);
      outcome.stoppedMidWrite = WIFSTOPPED(status) && FileSize(dir + "/" + large) > bytes;
      break;
    }
    usleep(500);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  for (const std::string& name : ListDir(dir))
    if (!initial.count(name))
      outcome.newNames.insert(name);
  return outcome;
}

// Killed while the large table is being written: the older table survives
// byte for byte, no file it made may be taken for a source, and the next run
// converts everything. The small file's turn runs beside the large one's, so
// its table may be there already, and then whole.
TEST(FaultMatrixTest, ARunKilledInTheMiddleOfALargeWriteKeepsTheOlderTable) {
  ScratchDir dir;
  // About 48 MB of table: writing and syncing it takes far longer than a poll.
  const std::u16string value(1000000, u'x');
  std::u16string text;
  for (int i = 0; i < 24; ++i)
    text += u"STR_K" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\n" + value + u"\n";
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(text + u"$\n"));
  WriteFileBytes(dir.File("strings.fre"), kSmallSource);
  const std::string oldTable = TableOf({{"OLD", u"old"}});
  WriteFileBytes(dir.File("bstrings.eng"), oldTable);

  KillOutcome outcome;
  for (int attempt = 0; attempt < 3; ++attempt) {
    outcome = KillInTheMiddleOfTheWrite(dir.path, 1 << 20, 60);
    if (outcome.stoppedMidWrite)
      break;
    // Caught too late, after the table was in place: set the scene again.
    WriteFileBytes(dir.File("bstrings.eng"), oldTable);
    std::remove(dir.File("bstrings.fre").c_str());
  }
  ASSERT_TRUE(outcome.stoppedMidWrite) << "the write was never caught in the middle";
  EXPECT_TRUE(ReadFileBytes(dir.File("bstrings.eng")) == oldTable) << "the older table changed";
  for (const std::string& name : outcome.newNames)
    EXPECT_FALSE(StartsWithFolded(name, "strings.")) << name;
  if (PathExists(dir.File("bstrings.fre"))) {
    EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kSmallTable);
  }

  RunResult run = RunBounded(dir.path, RunOptions(), 120);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("Processing '"), 0u);
  EXPECT_EQ(run.out.find("Processing '", 1), run.out.rfind(Processing("strings.fre")));
  ASSERT_GE(run.out.size(), kSmallRun.size());
  EXPECT_EQ(run.out.substr(run.out.size() - kSmallRun.size()), kSmallRun);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kSmallTable);
  const std::string table = ReadFileBytes(dir.File("bstrings.eng"));
  EntryList entries;
  std::string error;
  ASSERT_TRUE(ReadStringTable(table.data(), table.size(), entries, error)) << error;
  ASSERT_EQ(entries.size(), 24u);
  EXPECT_EQ(entries.Key(0), "KA");
  EXPECT_TRUE(entries.Value(23) == value);
}

// `buildstrings | head -c 1`: the reader takes one byte and goes; the rest
// of the output is lost, but every table is still written.
TEST(FaultMatrixTest, AReaderThatTakesOneByteAndGoesLosesNoTable) {
  ScratchDir dir;
  std::u16string text;
  for (int i = 0; i < 3000; ++i)
    text += u"STR_LINE\n" + std::u16string(50, u'x') + u"\n";  // an echo of ~200 KB, past any pipe buffer
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(text + u"$\n"));
  WriteFileBytes(dir.File("strings.fre"), kSmallSource);
  BackgroundProgram running;
  StartProgram(running, "/bin/sh",
               {"-c", "{ \"$0\"; echo \"exit $?\" >&2; } | head -c 1", kTool}, dir.path);
  const int status = WaitForEnd(running, 60);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(running.out, "P");
  EXPECT_EQ(running.err, "exit 0\n");
  EXPECT_TRUE(ReadFileBytes(dir.File("bstrings.eng")) ==
              TableOf(std::vector<std::pair<std::string, std::u16string>>(
                  3000, {"LINE", std::u16string(50, u'x')})))
      << "table differs";
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kSmallTable);
}

// Files of one, two and three bytes hold no text: each gets the note and an
// empty table. (The empty file is in the driver's tests.)
TEST(FaultMatrixTest, FilesTooShortForAnyTextGiveEmptyTables) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.1"), Bytes({0xFF}));
  WriteFileBytes(dir.File("strings.2"), Bytes({0xFF, 0xFE}));
  WriteFileBytes(dir.File("strings.3"), Bytes({0xFF, 0xFE, '$'}));
  WriteFileBytes(dir.File("strings.eng"), kSmallSource);
  RunResult run = RunBounded(dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string expected;
  for (const char* name : {"strings.1", "strings.2", "strings.3"})
    expected += Processing(name) + kMissingEndLine + kDone;
  EXPECT_EQ(run.out, expected + Processing("strings.eng") + kSmallRun);
  for (const char* name : {"bstrings.1", "bstrings.2", "bstrings.3"})
    EXPECT_EQ(ReadFileBytes(dir.File(name)), kEmptyTable) << name;
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kSmallTable);
}

// A value line of 1,000,000 units, an ignored line as long, and an
// identifier of 100,000 units: all taken whole, nothing cut or lost.
TEST(FaultMatrixTest, HugeLinesAndIdentifiersAreTakenWhole) {
  ScratchDir dir;
  std::u16string value;
  std::string echoedValue;
  for (int i = 0; i < 1000000; ++i) {
    value += static_cast<char16_t>(u'a' + i % 26);
    echoedValue += static_cast<char>('a' + i % 26);
  }
  const std::u16string identifier(100000, u'K');
  WriteFileBytes(dir.File("strings.eng"),
                 SourceFileBytes(u"STR_LONG\r\n" + value + u"\r\n" + std::u16string(1000000, u'-') +
                                 u"\r\nSTR_" + identifier + u"\r\nv\r\n$\r\n"));
  WriteFileBytes(dir.File("strings.fre"), kSmallSource);
  RunResult run = RunBounded(dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string key(100000, 'K');
  EXPECT_TRUE(run.out == Processing("strings.eng") + key + "\r == 'v\r'\r\r\n" + "LONG\r == '" +
                             echoedValue + "\r'\r\r\n" + kDone + Processing("strings.fre") +
                             kSmallRun)
      << "console output differs";
  EXPECT_TRUE(ReadFileBytes(dir.File("bstrings.eng")) ==
              TableOf({{key + "\r", u"v\r"}, {"LONG\r", value + u"\r"}}))
      << "table differs";
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kSmallTable);
}

// No line feed anywhere in the file: the one line is the whole text.
TEST(FaultMatrixTest, FilesWithoutAnyLineFeed) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(u"STR_ONLY\r"));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(u"$ and nothing after"));
  WriteFileBytes(dir.File("strings.ger"), SourceFileBytes(std::u16string(100000, u'z')));
  WriteFileBytes(dir.File("strings.ita"), kSmallSource);
  RunResult run = RunBounded(dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Processing("strings.eng") + kMissingEndLine + "ONLY\r == ''\r\r\n" + kDone +
                         Processing("strings.fre") + kDone +           //
                         Processing("strings.ger") + kMissingEndLine + kDone +  //
                         Processing("strings.ita") + kSmallRun);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), TableOf({{"ONLY\r", u""}}));
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kEmptyTable);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ger")), kEmptyTable);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ita")), kSmallTable);
}

// Another program saves the source again and again while the tool runs: it
// cuts the file to nothing and writes it anew, a large and a small version
// by turns. Whatever the tool meets, it must end normally with either "Could
// not open file" or a table that holds exactly what it echoed, made of the
// bytes of the two versions and nothing else.
TEST(FaultMatrixTest, ASourceCutAndRewrittenWhileItIsReadGivesACleanOutcome) {
  ScratchDir dir;
  auto version = [](char letter, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
      const std::string number = std::to_string(i);
      text += u"STR_" + std::u16string(1, letter) + std::u16string(number.begin(), number.end()) +
              u"\r\n" + std::u16string(40, static_cast<char16_t>(letter + 0x20)) + u"\r\n";
    }
    return SourceFileBytes(text + u"$\r\n");
  };
  const std::string versions[] = {version('A', 200000), version('B', 3000)};
  const std::string path = dir.File("strings.eng");
  WriteFileBytes(path, versions[0]);

  std::atomic<bool> stop{false};
  std::thread saver([&] {
    for (size_t turn = 0; !stop; ++turn) {
      const std::string& bytes = versions[turn % 2];
      int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0)
        continue;
      for (size_t at = 0; at < bytes.size() && !stop;) {
        ssize_t written = write(fd, bytes.data() + at, std::min<size_t>(bytes.size() - at, 1 << 16));
        if (written <= 0)
          break;
        at += size_t(written);
      }
      close(fd);
    }
  });
  int converted = 0;
  int refused = 0;
  for (int run = 0; run < 12; ++run) {
    RunResult result = RunBounded(dir.path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string start = Processing("strings.eng");
    ASSERT_EQ(result.out.compare(0, start.size(), start), 0);
    if (result.out == start + "Could not open file 'strings.eng'\r\r\n") {
      ++refused;
      continue;
    }
    ++converted;
    const std::string table = ReadFileBytes(dir.File("bstrings.eng"));
    EntryList entries;
    std::string error;
    ASSERT_TRUE(ReadStringTable(table.data(), table.size(), entries, error)) << error;
    std::string echo;
    for (size_t i = 0; i < entries.size(); ++i) {
      for (char byte : entries.Key(i))
        ASSERT_TRUE(std::string("AB0123456789\r").find(byte) != std::string::npos) << run;
      echo += std::string(entries.Key(i)) + " == '";
      for (char16_t unit : entries.Value(i)) {
        ASSERT_TRUE(unit == u'a' || unit == u'b' || unit == u'\r') << run;
        echo += static_cast<char>(unit);
      }
      echo += "'\r\r\n";
    }
    // A version cut short has no end line.
    const bool whole = result.out == start + echo + kDone;
    EXPECT_TRUE(whole || result.out == start + kMissingEndLine + echo + kDone)
        << "run " << run << ": the echo is not the table";
  }
  stop = true;
  saver.join();
  EXPECT_EQ(converted + refused, 12);
  RecordProperty("converted", converted);
  RecordProperty("refused", refused);
}

}  // namespace
