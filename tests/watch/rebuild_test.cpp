// One file's turn as the watch takes it: the outcomes of the driver's turn,
// and the rebuild with its summary line, its stamps and its removed files.
#include "watch/rebuild.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_capture.h"
#include "driver/buildstrings.h"
#include "e2e_fixtures.h"
#include "test_util.h"

namespace {

class RebuildTest : public testing::Test {
 protected:
  ScratchDir dir_;
  InDirectory in_{dir_.path};
};

const std::string kOuiBlock = ProcessingLine("strings.fre") +
                              "QUIT\r == 'Quitter\r'\r\r\nYES\r == 'Oui\r'\r\r\nDone\r\r\n\r\r\n";

TEST_F(RebuildTest, TheTurnSaysWhatBecameOfTheFile) {
  struct Case {
    const char* what;
    bool tableIsFolder;
    bool changed;  // what the check after the read says
    FileOutcome outcome;
    std::string console;
  };
  const Case cases[] = {
      {"converted", false, false, FileOutcome::kConverted, kOuiBlock},
      {"the table cannot be written", true, false, FileOutcome::kNotWritten,
       ProcessingLine("strings.fre") + "QUIT\r == 'Quitter\r'\r\r\nYES\r == 'Oui\r'\r\r\n" +
           "Could not write file 'bstrings.fre'\r\r\nDone\r\r\n\r\r\n"},
      {"changed while it was read", false, true, FileOutcome::kChangedWhileRead,
       ProcessingLine("strings.fre")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("strings.fre", FrenchSource(u"Oui"));
    if (c.tableIsFolder) {
      ASSERT_EQ(mkdir("bstrings.fre", 0755), 0);
    }
    CapturedConsole console;
    int asked = 0;
    FileResult result = ProcessSourceFile("strings.fre", [&] {
      ++asked;
      return !c.changed;
    });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.entries, c.changed ? 0u : 2u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(console.Text(), c.console);
    EXPECT_EQ(PathExists("bstrings.fre"), c.outcome != FileOutcome::kChangedWhileRead);
    RemoveTree(dir_.File("bstrings.fre"));
  }
  {
    SCOPED_TRACE("cannot be opened: the check is not asked");
    CapturedConsole console;
    bool asked = false;
    FileResult result = ProcessSourceFile("strings.ger", [&] { return asked = true; });
    EXPECT_EQ(result.outcome, FileOutcome::kNotOpened);
    EXPECT_FALSE(asked);
    EXPECT_EQ(console.Text(), ProcessingLine("strings.ger") + "Could not open file 'strings.ger'\r\r\n");
  }
}

TEST_F(RebuildTest, ARebuildComparesWithTheTableBeforeAndSkipsAnUnchangedFile) {
  ConvertedFiles converted;
  WriteFileBytes("strings.fre", FrenchSource(u"Oui"));
  {
    SCOPED_TRACE("no table before");
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kRebuilt);
    EXPECT_EQ(Normalized(console.Text()),
              kOuiBlock + "strings.fre: 2 strings (0 changed, 2 added, 0 removed) in N ms\r\n");
  }
  {
    SCOPED_TRACE("as it was: a change of its mode alone");
    ASSERT_EQ(chmod("strings.fre", 0600), 0);
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kUnchanged);
    EXPECT_EQ(console.Text(), "");
  }
  {
    SCOPED_TRACE("written again with the same bytes");
    usleep(20 * 1000);  // past the file system's clock tick
    WriteFileBytes("strings.fre", FrenchSource(u"Oui"));
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kRebuilt);
    EXPECT_EQ(Normalized(console.Text()),
              kOuiBlock + "strings.fre: 2 strings (0 changed, 0 added, 0 removed) in N ms\r\n");
  }
  {
    SCOPED_TRACE("an older table of other strings");
    WriteFileBytes("bstrings.fre", OneStringTable());
    WriteFileBytes("strings.fre", FrenchSource(u"Non"));
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kRebuilt);
    EXPECT_NE(Normalized(console.Text())
                  .find("strings.fre: 2 strings (0 changed, 2 added, 1 removed) in N ms\r\n"),
              std::string::npos)
        << console.Text();
  }
  {
    SCOPED_TRACE("removed");
    ASSERT_EQ(unlink("strings.fre"), 0);
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kRemoved);
    EXPECT_EQ(console.Text(), "strings.fre: removed; bstrings.fre kept\r\n");
    EXPECT_TRUE(PathExists("bstrings.fre"));
  }
  {
    SCOPED_TRACE("a file never converted that came and went");
    CapturedConsole console;
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kUnchanged);
    EXPECT_EQ(RebuildSourceFile("strings.ita", converted), RebuildOutcome::kUnchanged);
    EXPECT_EQ(console.Text(), "");
  }
}

TEST_F(RebuildTest, TheFirstConversionIsBuildStringsOwn) {
  WriteFileBytes("strings.eng", SourceFileBytes(u"STR_QUIT\nQuit\n$\n"));
  WriteFileBytes("strings.fre", FrenchSource(u"Oui"));
  ASSERT_EQ(mkdir("strings.old", 0755), 0);
  ConvertedFiles converted;
  CapturedConsole console;
  ConvertAllSources(converted);
  EXPECT_EQ(console.Text(), ProcessingLine("strings.eng") + "QUIT == 'Quit'\r\r\nDone\r\r\n\r\r\n" +
                                kOuiBlock + ProcessingLine("strings.old") +
                                "Could not open file 'strings.old'\r\r\n");
  // Only what was converted is known: the folder is tried again when it changes.
  EXPECT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted.count("strings.old"), 0u);
  EXPECT_EQ(RebuildSourceFile("strings.eng", converted), RebuildOutcome::kUnchanged);
}

TEST_F(RebuildTest, NoSourceFilesAtTheStart) {
  ConvertedFiles converted;
  CapturedConsole console;
  ConvertAllSources(converted);
  EXPECT_EQ(console.Text(), "No string files in current directory\r\r\n");
  EXPECT_TRUE(converted.empty());
}

// A source that looks half-saved against the table it would replace is held
// back while it has been quiet less than the hold, and converted once it
// has; one that looks whole is converted at once.
TEST_F(RebuildTest, AHalfSavedSourceIsHeldBackUntilTheHoldIsOver) {
  const std::string four =
      SourceFileBytes(u"STR_A\r\n1\r\nSTR_B\r\n2\r\nSTR_C\r\n3\r\nSTR_D\r\n4\r\n$\r\n");
  struct Case {
    const char* what;
    std::string before;  // converted first
    std::string after;   // then saved
    std::string held;    // "": converted at once
  };
  const Case cases[] = {
      {"empty", four, "", "held back 2 s: it is empty (still being saved?)"},
      {"only the mark of its encoding", four, SourceFileBytes(u""),
       "held back 2 s: it is empty (still being saved?)"},
      {"its end line lost", four, four.substr(0, four.size() - 6),
       "held back 2 s: it has no end line (still being saved?)"},
      {"most strings gone", four, SourceFileBytes(u"STR_A\r\n1\r\n$\r\n"),
       "held back 2 s: it has 1 strings where bstrings.fre has 4 (still being saved?)"},
      {"half the strings gone", four, SourceFileBytes(u"STR_A\r\n1\r\nSTR_B\r\n2\r\n$\r\n"), ""},
      {"a file that never had an end line", SourceFileBytes(u"STR_A\r\n1\r\n"),
       SourceFileBytes(u"STR_A\r\n2\r\n"), ""},
      {"a value changed", four, SourceFileBytes(u"STR_A\r\n1\r\nSTR_B\r\n2\r\nSTR_C\r\n3\r\nSTR_D\r\nfour\r\n$\r\n"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConvertedFiles converted;
    WriteFileBytes("strings.fre", c.before);
    {
      CapturedConsole console;
      ConvertAllSources(converted);
    }
    const std::string table = ReadFileBytes("bstrings.fre");
    usleep(20 * 1000);  // past the file system's clock tick
    WriteFileBytes("strings.fre", c.after);
    {
      CapturedConsole console;
      const RebuildResult result = RebuildSourceFile("strings.fre", converted, 500);
      EXPECT_EQ(result.outcome, c.held.empty() ? RebuildOutcome::kRebuilt : RebuildOutcome::kHeldBack);
      EXPECT_EQ(result.heldBack, c.held);
      if (!c.held.empty()) {
        EXPECT_EQ(result.lookAgainIn, 1500);
        // Its turn ends after the "Processing" line, and nothing is written.
        EXPECT_EQ(console.Text(), ProcessingLine("strings.fre"));
        EXPECT_EQ(ReadFileBytes("bstrings.fre"), table);
      }
    }
    if (!c.held.empty()) {
      CapturedConsole console;
      const RebuildResult result = RebuildSourceFile("strings.fre", converted, kHoldMilliseconds);
      EXPECT_EQ(result.outcome, RebuildOutcome::kRebuilt);
      EXPECT_NE(console.Text().find("Done\r\r\n\r\r\nstrings.fre: "), std::string::npos);
    }
    unlink("bstrings.fre");
  }
}

// A source that another program has open for writing waits for it, up to
// the writers' hold; the table it replaces is counted from the entries the
// watch kept, and a second look at a file read while it was written finds
// nothing to do when it is whole.
TEST_F(RebuildTest, ASourceOpenForWritingWaitsForItsWriter) {
  ConvertedFiles converted;
  WriteFileBytes("strings.fre", FrenchSource(u"Oui"));
  {
    CapturedConsole console;
    ConvertAllSources(converted);
  }
  usleep(20 * 1000);
  WriteFileBytes("strings.fre", FrenchSource(u"Non"));
  const int writer = open("strings.fre", O_WRONLY);
  ASSERT_GE(writer, 0);
  if (WritersOf("strings.fre") != FileWriters::kSome) {
    close(writer);
    GTEST_SKIP() << "this file system does not tell of writers";
  }
  {
    CapturedConsole console;
    const RebuildResult result = RebuildSourceFile("strings.fre", converted, 1000);
    EXPECT_EQ(result.outcome, RebuildOutcome::kHeldBack);
    EXPECT_EQ(result.heldBack,
              "held back up to 10 s: another program has it open for writing (still being saved?)");
    EXPECT_EQ(result.lookAgainIn, kPollMilliseconds);
    EXPECT_EQ(console.Text(), "");
  }
  {
    // Past the hold it is converted, and looked at again later.
    CapturedConsole console;
    const RebuildResult result = RebuildSourceFile("strings.fre", converted, kWriterHoldMilliseconds);
    EXPECT_EQ(result.outcome, RebuildOutcome::kRebuilt);
    EXPECT_TRUE(result.lookAgain);
    EXPECT_EQ(Normalized(console.Text()).substr(console.Text().find("strings.fre: 2")),
              "strings.fre: 2 strings (1 changed, 0 added, 0 removed) in N ms\r\n");
  }
  close(writer);
  {
    CapturedConsole console;
    const RebuildResult result = RebuildSourceFile("strings.fre", converted, kWriterHoldMilliseconds);
    EXPECT_EQ(result.outcome, RebuildOutcome::kUnchanged);
    EXPECT_FALSE(result.lookAgain);
    EXPECT_EQ(console.Text(), "");
    // Whole now: a change of its mode alone is no reason to read it.
    EXPECT_EQ(RebuildSourceFile("strings.fre", converted), RebuildOutcome::kUnchanged);
  }
}

}  // namespace
