// watchstrings end to end, on saves that do not come whole: a writer that
// pauses half-way, a write that stalls inside the system, an editor's
// temporary file, a source that is a link, a save just before Ctrl-C and
// changes lost in an overflow. The game must only ever see whole tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "e2e_fixtures.h"
#include "test_util.h"
#include "tools/game_process.h"
#include "tools/watch_process.h"

namespace {

// The two ways of watching, each with its quiet period: 300 ms, so that a
// loaded machine does not split a save in two, and for polling the look
// that sees the change and the one that finds it quiet.
struct WatchMode {
  const char* name;
  std::vector<std::string> options;
  int quiet;  // milliseconds from a change to its conversion, at the most
};

const WatchMode kModes[] = {
    {"notified", {"--debounce", "300"}, 300},
    {"polling", {"--poll", "--debounce", "300"}, 1300},
};

// The number of strings of a source as the sessions here write them.
size_t Strings(const std::string& source) {
  size_t count = 0;
  for (size_t at = source.find(Utf16Bytes(u"STR_")); at != std::string::npos;
       at = source.find(Utf16Bytes(u"STR_"), at + 1))
    ++count;
  return count;
}

// Starts `session` in `mode` on `source` as strings.fre; the game shows `key`.
void StartOn(WatchAndGame& session, const std::string& source, const WatchMode& mode,
             const std::string& key, const std::string& shown) {
  WriteFileBytes(session.folder.File("strings.fre"), source);
  session.Start(mode.options, key, shown, Strings(source));
}

// A save held back first (the watch's line `held`), then converted whole
// into `converted`, of `count` strings with `changes`, and the game told:
// it shows `shown` for the key. Nothing more comes within `settle` ms.
void ExpectHeldThenConverted(WatchAndGame& session, const std::string& held,
                             const Converted& converted, size_t count, const std::string& changes,
                             const std::string& shown, int settle) {
  session.expected += "strings.fre: " + held + "\r\n" + converted.console + "strings.fre: " +
                      std::to_string(count) + " strings " + changes + " in N ms\r\n" + kToldLine;
  session.gameExpected += "Switched to fre: " + std::to_string(count) + " strings " + changes +
                          "\n" + shown + "\n";
  EXPECT_TRUE(WaitForOutput(session.game, session.gameExpected, 30)) << session.game.out;
  EXPECT_TRUE(WaitForConsole(session.watch, session.expected, 10)) << session.watch.out;
  CollectOutput(session.watch, settle);
  EXPECT_EQ(ReadFileBytes(session.folder.File("bstrings.fre")), converted.table);
}

// A French source of `count` strings K0000.. with the values "value <i>",
// but `changed` for K0007; CR LF line ends and an end line.
std::string ManyStrings(size_t count, const std::u16string& changed) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%04zu", i);
    const std::string value = "value " + std::to_string(i);
    text += u"STR_" + std::u16string(key, key + std::strlen(key)) + u"\r\n";
    text += (i == 7 ? changed : std::u16string(value.begin(), value.end())) + u"\r\n";
  }
  return SourceFileBytes(text + u"$\r\n");
}

// The first half of `source`, cut at a line end: no end line.
std::string FirstHalf(const std::string& source) {
  return source.substr(0, source.find(Utf16Bytes(u"\n"), source.size() / 2) + 2);
}

// Writes `first`, waits `pauseMilliseconds` and writes `then` after it, in
// one opening of the file as a program that writes slowly does, or with
// `reopen` in two, each closed.
void WriteInTwoParts(const std::string& path, const std::string& first, const std::string& then,
                     int pauseMilliseconds, bool reopen) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  if (reopen) {
    close(fd);
    usleep(pauseMilliseconds * 1000);
    fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
  } else {
    usleep(pauseMilliseconds * 1000);
  }
  ASSERT_EQ(write(fd, then.data(), then.size()), static_cast<ssize_t>(then.size()));
  close(fd);
}

// A source that is still being written is held back, and the game sees only
// the whole of it: a writer that pauses half-way, with the file closed or
// open in the pause (longer than the hold then), and a truncate followed by
// a pause.
TEST(WatchSavesTest, AHalfWrittenSourceIsHeldBack) {
  const std::string before = ManyStrings(2000, u"seven");
  const std::string after = ManyStrings(2000, u"SEVEN");
  const std::string half = FirstHalf(after);
  struct Case {
    const char* what;
    std::string first;
    bool reopen;
    int extraPause;  // beyond the time in which the watch would convert the first part
    std::string held;
  };
  const Case cases[] = {
      {"paused half-way, closed", half, true, 300,
       "held back 2 s: it has no end line (still being saved?)"},
      {"paused half-way for 3 s, open", half, false, 3000,
       "held back up to 10 s: another program has it open for writing (still being saved?)"},
      {"truncated, then a pause", "", true, 300, "held back 2 s: it is empty (still being saved?)"},
  };
  const Converted whole = BuildStringsOf(after);
  for (const WatchMode& mode : kModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ": " + c.what);
      WatchAndGame session;
      StartOn(session, before, mode, "K0007", "seven");
      if (HasFatalFailure())
        return;
      const int pause = c.reopen ? mode.quiet + c.extraPause : c.extraPause;
      WriteInTwoParts(session.folder.File("strings.fre"), c.first, after.substr(c.first.size()),
                      pause, c.reopen);
      ExpectHeldThenConverted(session, c.held, whole, 2000, "(1 changed, 0 added, 0 removed)",
                              "K0007 = SEVEN", mode.quiet);
      session.End();
    }
  }
}

// A save that does take most strings away stays so: it is converted once the
// hold is over, and the game then shows it.
TEST(WatchSavesTest, ASourceThatStaysShortIsConvertedAfterTheHold) {
  const std::string before = ManyStrings(2000, u"seven");
  const std::string after = ManyStrings(8, u"only eight");
  const Converted converted = BuildStringsOf(after);
  for (const WatchMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    WatchAndGame session;
    StartOn(session, before, mode, "K0007", "seven");
    if (HasFatalFailure())
      return;
    WriteFileBytes(session.folder.File("strings.fre"), after);
    ExpectHeldThenConverted(
        session, "held back 2 s: it has 8 strings where bstrings.fre has 2000 (still being saved?)",
        converted, 8, "(1 changed, 0 added, 1992 removed)", "K0007 = only eight", 0);
    session.End();
  }
}

// A write that another program's write stops half-way, as when the memory
// it writes from is not there yet: its first `before` bytes go into the file,
// then it waits `stallMilliseconds` for the rest. userfaultfd provides that
// memory. False, with the reason, when the system does not allow it.
bool WriteWithStall(int fd, off_t offset, const std::string& bytes, size_t before,
                    int stallMilliseconds, std::string& why) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t length = (bytes.size() + page - 1) / page * page;
  if (before % page != 0 || before >= bytes.size()) {
    why = "the stall must come at a page's start within the bytes";
    return false;
  }
  const int uffd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC));
  if (uffd < 0) {
    why = std::string("userfaultfd: ") + std::strerror(errno);
    return false;
  }
  uffdio_api api = {};
  api.api = UFFD_API;
  char* memory = static_cast<char*>(
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  std::memcpy(memory, bytes.data(), before);
  uffdio_register range = {};
  range.range.start = reinterpret_cast<uintptr_t>(memory + before);
  range.range.len = length - before;
  range.mode = UFFDIO_REGISTER_MODE_MISSING;
  if (ioctl(uffd, UFFDIO_API, &api) != 0 || ioctl(uffd, UFFDIO_REGISTER, &range) != 0) {
    why = std::string("userfaultfd registration: ") + std::strerror(errno);
    close(uffd);
    munmap(memory, length);
    return false;
  }
  // The rest of the bytes, brought in when the write first reaches them.
  std::string rest = bytes.substr(before);
  rest.resize(length - before, '\0');
  std::thread provider([&] {
    pollfd ready = {uffd, POLLIN, 0};
    uffd_msg message;
    if (poll(&ready, 1, 60000) != 1 || read(uffd, &message, sizeof message) != sizeof message)
      return;
    usleep(stallMilliseconds * 1000);
    uffdio_copy copy = {};
    copy.dst = reinterpret_cast<uintptr_t>(memory + before);
    copy.src = reinterpret_cast<uintptr_t>(rest.data());
    copy.len = length - before;
    ioctl(uffd, UFFDIO_COPY, &copy);
  });
  const ssize_t written = pwrite(fd, memory, bytes.size(), offset);
  provider.join();
  close(uffd);
  munmap(memory, length);
  if (written != static_cast<ssize_t>(bytes.size())) {
    why = "the write came up short";
    return false;
  }
  return true;
}

// A same-size save in place whose second write stalls longer than the quiet
// period: the watch must not convert the mix of old and new bytes it would
// read meanwhile (which no later stamp would tell it of), but the whole.
TEST(WatchSavesTest, AWriteThatStallsInsideTheSystemGivesAWholeTable) {
  const std::string before = SourceFileBytes(u"STR_LONG\r\n" + std::u16string(6000, u'a') +
                                             u"\r\n$\r\n");
  const std::string after = SourceFileBytes(u"STR_LONG\r\n" + std::u16string(6000, u'b') +
                                            u"\r\n$\r\n");
  ASSERT_EQ(before.size(), after.size());
  const Converted whole = BuildStringsOf(after);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (const WatchMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    WatchAndGame session;
    StartOn(session, before, mode, "LONG", std::string(6000, 'a'));
    if (HasFatalFailure())
      return;
    const int fd = open(session.folder.File("strings.fre").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The first page, then the rest in a write that stops after one more page.
    ASSERT_EQ(pwrite(fd, after.data(), page, 0), static_cast<ssize_t>(page));
    std::string why;
    const bool stalled =
        WriteWithStall(fd, page, after.substr(page), page, mode.quiet + 1500, why);
    close(fd);
    if (!stalled)
      GTEST_SKIP() << "no stalled write here: " << why;
    ExpectHeldThenConverted(
        session,
        "held back up to 10 s: another program has it open for writing (still being saved?)",
        whole, 1, "(1 changed, 0 added, 0 removed)", "LONG = " + std::string(6000, 'b'),
        mode.quiet);
    session.End();
  }
}

// An editor that saves through a temporary file named as mkstemp names them:
// only strings.fre is converted, and the temporary file leaves no table. One
// that was there at the start is converted as buildstrings converts it, and
// its table goes once it is gone for good.
TEST(WatchSavesTest, AnEditorsTemporaryFileIsNoSource) {
  for (const WatchMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    WatchAndGame session;
    WriteFileBytes(session.folder.File("strings.fre.Xq3T9a"), FrenchSource(u"draft"));
    StartOn(session, FrenchSource(u"Oui"), mode, "YES", "Oui");
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(PathExists(session.folder.File("bstrings.fre.Xq3T9a")));
    SaveByRename(session.folder, FrenchSource(u"draft"), "strings.fre.Xq3T9a");
    session.expected += BuildStringsOf(FrenchSource(u"draft")).console + kChangedOneLine +
                        kToldLine +
                        "strings.fre.Xq3T9a: removed, and bstrings.fre.Xq3T9a that was made of "
                        "it\r\n";
    session.gameExpected += kGameChangedOne + "\nYES = draft\n";
    EXPECT_TRUE(WaitForOutput(session.game, session.gameExpected, 30)) << session.game.out;
    EXPECT_TRUE(WaitForOutput(session.watch, "made of it\r\n", 10)) << session.watch.out;
    EXPECT_FALSE(PathExists(session.folder.File("bstrings.fre.Xq3T9a")));
    // Saved again through a new temporary file, while the watch runs, which
    // stays a while before it is renamed.
    const std::string third = FrenchSource(u"Oui 3");
    WriteFileBytes(session.folder.File("strings.fre.0Ab12Z"), third);
    usleep((mode.quiet + 500) * 1000);
    ASSERT_EQ(rename(session.folder.File("strings.fre.0Ab12Z").c_str(),
                     session.folder.File("strings.fre").c_str()),
              0);
    session.expected += BuildStringsOf(third).console + kChangedOneLine + kToldLine;
    session.gameExpected += kGameChangedOne + "\nYES = Oui 3\n";
    EXPECT_TRUE(WaitForOutput(session.game, session.gameExpected, 30)) << session.game.out;
    EXPECT_TRUE(WaitForConsole(session.watch, session.expected, 10)) << session.watch.out;
    CollectOutput(session.watch, 1000 + mode.quiet);
    EXPECT_EQ(ListDir(session.folder.path),
              (std::vector<std::string>{"bstrings.fre", "strings.fre"}));
    session.End();
  }
}

// Sources that are symbolic links: a link into another folder and a link to
// a file of another name. A save of the target is a save of the source, and
// a link given another target follows it.
TEST(WatchSavesTest, ALinkedSourceFollowsItsTarget) {
  for (const WatchMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    ScratchDir parent;
    const std::string shared = parent.File("shared");
    const std::string own = parent.File("own");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    WatchAndGame session;
    WriteFileBytes(shared + "/strings.fre", FrenchSource(u"Oui"));
    WriteFileBytes(session.folder.File("ger.txt"), SourceFileBytes(u"STR_YES\r\nJa\r\n$\r\n"));
    ASSERT_EQ(symlink((shared + "/strings.fre").c_str(), session.folder.File("strings.fre").c_str()),
              0);
    ASSERT_EQ(symlink("ger.txt", session.folder.File("strings.ger").c_str()), 0);
    // StartOn() writes strings.fre, which now is its target.
    StartOn(session, FrenchSource(u"Oui"), mode, "YES", "Oui");
    if (HasFatalFailure())
      return;
    struct Step {
      const char* what;
      std::function<void()> save;
      std::string file;      // the source that is converted
      std::string source;    // what it then holds
      bool toldGame;
    };
    const std::string german = SourceFileBytes(u"STR_YES\r\nJa 2\r\n$\r\n");
    const Step steps[] = {
        {"the target in the other folder, saved in place",
         [&] { WriteFileBytes(shared + "/strings.fre", FrenchSource(u"Oui 2")); }, "strings.fre",
         FrenchSource(u"Oui 2"), true},
        {"the target of another name",
         [&] { WriteFileBytes(session.folder.File("ger.txt"), german); }, "strings.ger", german,
         false},
        {"the link given another target",
         [&] {
           WriteFileBytes(own, FrenchSource(u"Oui 3"));
           const std::string link = session.folder.File("strings.fre.new-link");
           ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
           ASSERT_EQ(rename(link.c_str(), session.folder.File("strings.fre").c_str()), 0);
         },
         "strings.fre", FrenchSource(u"Oui 3"), true},
        {"the new target, saved by rename",
         [&] {
           WriteFileBytes(own + ".tmp", FrenchSource(u"Oui 4"));
           ASSERT_EQ(rename((own + ".tmp").c_str(), own.c_str()), 0);
         },
         "strings.fre", FrenchSource(u"Oui 4"), true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.save();
      ScratchDir twin;
      WriteFileBytes(twin.File(step.file), step.source);
      session.expected += RunProgram(kTool, {}, twin.path).out + step.file + ": " +
                          std::to_string(Strings(step.source)) +
                          " strings (1 changed, 0 added, 0 removed) in N ms\r\n" +
                          (step.toldGame ? kToldLine : "");
      if (step.toldGame) {
        const std::string value = step.source == FrenchSource(u"Oui 2")   ? "Oui 2"
                                  : step.source == FrenchSource(u"Oui 3") ? "Oui 3"
                                                                           : "Oui 4";
        session.gameExpected += kGameChangedOne + "\nYES = " + value + "\n";
        EXPECT_TRUE(WaitForOutput(session.game, session.gameExpected, 30)) << session.game.out;
      }
      EXPECT_TRUE(WaitForConsole(session.watch, session.expected, 10)) << session.watch.out;
      CollectOutput(session.watch, mode.quiet);
      EXPECT_EQ(Normalized(session.watch.out), session.expected);
      EXPECT_EQ(ReadFileBytes(session.folder.File("b" + step.file)),
                ReadFileBytes(twin.File("b" + step.file)));
    }
    // The old target is no source any more.
    WriteFileBytes(shared + "/strings.fre", FrenchSource(u"Oui 5"));
    CollectOutput(session.watch, 2 * mode.quiet);
    session.End();
  }
}

// A save just before Ctrl-C is converted before the watch ends; one that
// looks half-saved then is said not to be.
TEST(WatchSavesTest, ASaveJustBeforeAStopIsConvertedOrSaidNotToBe) {
  for (const WatchMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    {
      WatchAndGame session;
      StartOn(session, FrenchSource(u"Oui"), mode, "YES", "Oui");
      if (HasFatalFailure())
        return;
      const Converted second = BuildStringsOf(FrenchSource(u"Oui 2"));
      WriteFileBytes(session.folder.File("strings.fre"), FrenchSource(u"Oui 2"));
      ASSERT_EQ(kill(session.watch.pid, SIGINT), 0);
      EXPECT_EQ(WaitForEnd(session.watch, 10), 0);
      EXPECT_EQ(Normalized(session.watch.out),
                session.expected + second.console + kChangedOneLine);
      EXPECT_EQ(ReadFileBytes(session.folder.File("bstrings.fre")), second.table);
    }
    {
      WatchAndGame session;
      StartOn(session, FrenchSource(u"Oui"), mode, "YES", "Oui");
      if (HasFatalFailure())
        return;
      const std::string table = ReadFileBytes(session.folder.File("bstrings.fre"));
      WriteFileBytes(session.folder.File("strings.fre"), "");
      ASSERT_EQ(kill(session.watch.pid, SIGINT), 0);
      EXPECT_EQ(WaitForEnd(session.watch, 10), 0);
      EXPECT_EQ(session.watch.out,
                session.expected +
                    "strings.fre: held back 2 s: it is empty (still being saved?)\r\n"
                    "1 save not converted: strings.fre\r\n");
      EXPECT_EQ(ReadFileBytes(session.folder.File("bstrings.fre")), table);
    }
  }
}

// More changes than inotify keeps while the watch does not read them: the
// folder is looked at again, and a source deleted meanwhile is said removed.
TEST(WatchSavesTest, ASourceRemovedDuringAnOverflowIsSaidRemoved) {
  WatchAndGame session;
  WriteFileBytes(session.folder.File("strings.eng"), SourceFileBytes(u"STR_QUIT\nQuit\n$\n"));
  StartOn(session, FrenchSource(u"Oui"), kModes[0], "YES", "Oui");
  if (HasFatalFailure())
    return;
  const int queued = std::stoi(ReadFileBytes("/proc/sys/fs/inotify/max_queued_events"));
  ASSERT_EQ(kill(session.watch.pid, SIGSTOP), 0);
  // Three changes to each of these files; a file's changes are not taken together.
  for (int i = 0; i < queued / 3 + 100; ++i) {
    const std::string name = session.folder.File("note" + std::to_string(i));
    WriteFileBytes(name, "");
    ASSERT_EQ(unlink(name.c_str()), 0);
  }
  ASSERT_EQ(unlink(session.folder.File("strings.eng").c_str()), 0);
  ASSERT_EQ(kill(session.watch.pid, SIGCONT), 0);
  session.expected += "strings.eng: removed; bstrings.eng kept\r\n";
  EXPECT_TRUE(WaitForOutput(session.watch, "bstrings.eng kept\r\n", 10)) << session.watch.out;
  CollectOutput(session.watch, 500);
  session.End();
}

}  // namespace
