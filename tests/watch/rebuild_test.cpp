// One file's turn as the watch takes it: the outcomes of the driver's turn,
// and the rebuild with its summary line, its stamps and its removed files.
#include "watch/rebuild.h"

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

}  // namespace
