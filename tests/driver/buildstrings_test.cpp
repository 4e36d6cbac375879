// End to end: the built buildstrings run in scratch folders; console bytes,
// table bytes and exit codes compared exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "e2e_checks.h"
#include "e2e_fixtures.h"
#include "test_util.h"
#include "unix_socket.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;

TEST(BuildStringsTest, ConvertsTheMenuTexts) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kMenuSource));
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ProcessingLine("strings.eng") + kMenuEcho);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), MenuTable());
}

TEST(BuildStringsTest, SortsBeforeWritingAndAddsTheFillerByte) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kYesNoSource));
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ProcessingLine("strings.eng") + kYesNoEcho);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kYesNoTable);
}

TEST(BuildStringsTest, HandlesEveryMatchInOrderAndSkipsWhatCannotBeOpened) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(u"STR_A\r\nA\r\n$\r\n"));
  WriteFileBytes(dir.File("STRINGS.FRE"), SourceFileBytes(u"STR_A\r\n\u00C0\\t\r\n$\r\n"));
  ASSERT_EQ(symlink("missing", dir.File("strings.ger").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("strings.old").c_str(), 0755), 0);
  WriteFileBytes(dir.File("strings.spa"), "");  // no text at all
  WriteFileBytes(dir.File("bstrings.ita"), "an older table is no source");
  WriteFileBytes(dir.File("notes.txt"), "");
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Processing 'strings.eng'...\r\r\n"
            "A\r == 'A\r'\r\r\n"
            "Done\r\r\n\r\r\n"
            "Processing 'STRINGS.FRE'...\r\r\n"
            "Unknown escape character 't' - ignoring\r\r\n."
            "A\r == '\xC0\r'\r\r\n"
            "Done\r\r\n\r\r\n"
            "Processing 'strings.ger'...\r\r\n"
            "Could not open file 'strings.ger'\r\r\n"
            "Processing 'strings.old'...\r\r\n"
            "Could not open file 'strings.old'\r\r\n"
            "Processing 'strings.spa'...\r\r\n"
            "Missing end line - stopping at end of file\r\r\n"
            "Done\r\r\n\r\r\n");
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"STRINGS.FRE", "bSTRINGS.FRE", "bstrings.eng", "bstrings.ita",
                                      "bstrings.spa", "notes.txt", "strings.eng", "strings.ger",
                                      "strings.old", "strings.spa"}));
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.spa")), Bytes({0x46, 0x43, 0x4F, 0x4C, 0, 0, 0, 0}));
  EXPECT_EQ(ReadFileBytes(dir.File("bSTRINGS.FRE")),
            Bytes({0x46, 0x43, 0x4F, 0x4C, 1, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0}) + TableKey("A\r") +
                std::string(1, '\xFF') + TableValue(u"\u00C0\r"));

  // A second run sees the same sources: the tables do not match strings.*.
  RunResult again = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(again.out, run.out);
}

TEST(BuildStringsTest, SpecialFilesAreSkippedWithoutBlocking) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("strings.fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("strings.dev").c_str()), 0);
  int sock = BindUnix(dir.File("strings.sock"));
  ASSERT_GE(sock, 0);
  WriteFileBytes(dir.File("strings.txt"), SourceFileBytes(u"STR_OK\nok\n$\n"));
  RunResult run = RunProgram(kTool, {}, dir.path);
  close(sock);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Processing 'strings.dev'...\r\r\n"
            "Could not open file 'strings.dev'\r\r\n"
            "Processing 'strings.fifo'...\r\r\n"
            "Could not open file 'strings.fifo'\r\r\n"
            "Processing 'strings.sock'...\r\r\n"
            "Could not open file 'strings.sock'\r\r\n"
            "Processing 'strings.txt'...\r\r\n"
            "OK == 'ok'\r\r\n"
            "Done\r\r\n\r\r\n");
}

RunResult RunTool(const std::vector<std::string>& args, const std::string& dir,
                  const RunOptions& options) {
  return RunProgram(kTool, args, dir, options);
}

TEST(BuildStringsTest, NoSourceFiles) {
  ExpectNoSourceFiles(RunTool);
}

TEST(BuildStringsTest, NamesAreNeverReadAsFormats) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.%s%n"), SourceFileBytes(u"STR_100%_%s\n%d%%\n$\n"));
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Processing 'strings.%s%n'...\r\r\n"
            "100%_%s == '%d%%'\r\r\n"
            "Done\r\r\n\r\r\n");
  EXPECT_TRUE(PathExists(dir.File("bstrings.%s%n")));
}

TEST(BuildStringsTest, LongNamesAreTakenWhole) {
  ScratchDir dir;
  const std::string name = "strings." + std::string(246, 'n');  // the table's name has 255 characters
  WriteFileBytes(dir.File(name), SourceFileBytes(u"STR_A\nB\n$\n"));
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.out, "Processing '" + name + "'...\r\r\nA == 'B'\r\r\nDone\r\r\n\r\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("b" + name)).size(), 22u);
  EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{"b" + name, name}));
}

TEST(BuildStringsTest, ATableThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  ExpectATableThatCannotBeReplacedIsReported(RunTool);
}

TEST(BuildStringsTest, AReaderThatGoesAwayDoesNotStopTheRun) {
  ExpectAReaderThatGoesAwayDoesNotStopTheRun(RunTool);
}

}  // namespace
