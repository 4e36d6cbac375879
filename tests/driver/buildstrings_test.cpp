// End to end: the built buildstrings run in scratch folders; console bytes,
// table bytes and exit codes compared exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "console_capture.h"
#include "driver/buildstrings.h"
#include "e2e_checks.h"
#include "e2e_fixtures.h"
#include "test_util.h"
#include "unix_socket.h"

namespace {

const std::string kTool = BUILDSTRINGS_PATH;

// Runs the tool without arguments in `dir`: exit status 0, nothing on
// standard error, and exactly `console` on standard output.
void ExpectRun(const std::string& dir, const std::string& console) {
  RunResult run = RunProgram(kTool, {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, console);
}

TEST(BuildStringsTest, ConvertsTheMenuTexts) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kMenuSource));
  ExpectRun(dir.path, ProcessingLine("strings.eng") + kMenuEcho);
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

// The bytes of `text` as big-endian units.
std::string Utf16BigEndian(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

// Names that key order holds equal (they differ only in the case of A-Z) are
// listed by their bytes: capitals first, whatever order readdir gives, so
// the console output of a folder with both strings.ENG and strings.eng is
// pinned byte for byte. Each gets its own table.
TEST(BuildStringsTest, NamesEqualButForCaseAreListedCapitalsFirst) {
  ScratchDir dir;
  // Made in both orders, so that a file system that lists in creation order
  // cannot hide a listing that keeps readdir's order.
  for (bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst ? "strings.eng made first" : "strings.ENG made first");
    for (const std::string& name : ListDir(dir.path))
      ASSERT_EQ(unlink(dir.File(name).c_str()), 0);
    const std::pair<const char*, const char16_t*> files[] = {
        {"strings.eng", u"STR_A\nsmall\n$\n"}, {"strings.ENG", u"STR_A\nCAPITALS\n$\n"},
        {"strings.Eng", u"STR_A\nMixed\n$\n"}};
    if (lowerFirst) {
      for (const auto& file : files)
        WriteFileBytes(dir.File(file.first), SourceFileBytes(file.second));
    } else {
      for (size_t i = std::size(files); i-- > 0;)
        WriteFileBytes(dir.File(files[i].first), SourceFileBytes(files[i].second));
    }
    ExpectRun(dir.path,
              "Processing 'strings.ENG'...\r\r\n"
              "A == 'CAPITALS'\r\r\n"
              "Done\r\r\n\r\r\n"
              "Processing 'strings.Eng'...\r\r\n"
              "A == 'Mixed'\r\r\n"
              "Done\r\r\n\r\r\n"
              "Processing 'strings.eng'...\r\r\n"
              "A == 'small'\r\r\n"
              "Done\r\r\n\r\r\n");
    EXPECT_EQ(ListDir(dir.path),
              (std::vector<std::string>{"bstrings.ENG", "bstrings.Eng", "bstrings.eng",
                                        "strings.ENG", "strings.Eng", "strings.eng"}));
  }
}

TEST(BuildStringsTest, ASourceInTheWrongEncodingKeepsItsTable) {
  ScratchDir dir;
  const std::string text = "; Dravex\r\nSTR_MENU_START\r\nNouvelle partie\r\n$\r\n";
  WriteFileBytes(dir.File("strings.fre"), "\xEF\xBB\xBF" + text);  // UTF-8 with its mark
  WriteFileBytes(dir.File("strings.ger"), text);                   // UTF-8 without
  WriteFileBytes(dir.File("strings.ita"), "\xFE\xFF" + Utf16BigEndian(u"STR_A\r\nA\r\n$\r\n"));
  WriteFileBytes(dir.File("strings.spa"), Utf16BigEndian(u"; x\r\nSTR_A\r\nA\r\n$\r\n"));
  // The good tables of an earlier build stay byte for byte; none is made for the others.
  const std::string french = MenuTable();
  const std::string italian = kYesNoTable;
  WriteFileBytes(dir.File("bstrings.fre"), french);
  WriteFileBytes(dir.File("bstrings.ita"), italian);
  ExpectRun(dir.path,
            "Processing 'strings.fre'...\r\r\n"
            "Could not convert file 'strings.fre': it looks like UTF-8 text, not UTF-16LE\r\r\n"
            "Done\r\r\n\r\r\n"
            "Processing 'strings.ger'...\r\r\n"
            "Could not convert file 'strings.ger': it looks like UTF-8 text, not UTF-16LE\r\r\n"
            "Done\r\r\n\r\r\n"
            "Processing 'strings.ita'...\r\r\n"
            "Could not convert file 'strings.ita': it looks like UTF-16BE text, not UTF-16LE\r\r\n"
            "Done\r\r\n\r\r\n"
            "Processing 'strings.spa'...\r\r\n"
            "Could not convert file 'strings.spa': it looks like UTF-16BE text, not UTF-16LE\r\r\n"
            "Done\r\r\n\r\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), french);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ita")), italian);
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"bstrings.fre", "bstrings.ita", "strings.fre", "strings.ger",
                                      "strings.ita", "strings.spa"}));
}

TEST(BuildStringsTest, UnmarkedUtf16LittleEndianConvertsAsBefore) {
  ScratchDir dir;
  // Without FF FE the first unit is lost; the identifiers after it still count.
  WriteFileBytes(dir.File("strings.eng"), Utf16Bytes(u";\nSTR_YES\nYes\nSTR_NO\nNo\n$\n"));
  // An identifier on the first line is lost with its S: no entry, and no
  // 8-bit or big-endian STR_ either, so the table is empty as before.
  WriteFileBytes(dir.File("strings.fre"), Utf16Bytes(u"STR_A\nA\n$\n"));
  // Text in another encoding that holds no STR_ is no source in the wrong
  // encoding either (and a mark FF FE before 8-bit text is read as UTF-16LE).
  WriteFileBytes(dir.File("strings.ger"), "; nothing here\n");
  WriteFileBytes(dir.File("strings.ita"), "\xFF\xFESTR_A\r\n");
  RunResult run = RunProgram(kTool, {}, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            ProcessingLine("strings.eng") + kYesNoEcho +
                "Processing 'strings.fre'...\r\r\nDone\r\r\n\r\r\n"
                "Processing 'strings.ger'...\r\r\n"
                "Missing end line - stopping at end of file\r\r\n"
                "Done\r\r\n\r\r\n"
                "Processing 'strings.ita'...\r\r\n"
                "Missing end line - stopping at end of file\r\r\n"
                "Done\r\r\n\r\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.eng")), kYesNoTable);
  const std::string empty = Bytes({0x46, 0x43, 0x4F, 0x4C, 0, 0, 0, 0});
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), empty);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ger")), empty);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.ita")), empty);
}

TEST(BuildStringsTest, OneFilesTurnTellsWhatBecameOfIt) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("strings.fre"), "\xEF\xBB\xBFSTR_A\r\nA\r\n$\r\n");
  WriteFileBytes(dir.File("bstrings.fre"), kYesNoTable);
  const struct {
    const char* name;
    FileOutcome outcome;
    size_t entries;
  } cases[] = {
      {"strings.eng", FileOutcome::kConverted, 2},
      {"strings.fre", FileOutcome::kWrongEncoding, 0},  // the game keeps its table: no reload
      {"strings.ger", FileOutcome::kNotOpened, 0},
  };
  InDirectory in(dir.path);
  CapturedConsole console;
  for (const auto& c : cases) {
    const FileResult result = ProcessSourceFile(c.name);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.entries, c.entries) << c.name;
  }
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kYesNoTable);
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

// One file's turn, in this process, as another program takes it: what became
// of the file comes back, and the console bytes are those of the batch.
TEST(ProcessSourceFileTest, TellsWhatBecameOfTheFile) {
  ScratchDir dir;
  InDirectory in(dir.path);
  WriteFileBytes("strings.eng", SourceFileBytes(kMenuSource));
  WriteFileBytes("strings.fre", SourceFileBytes(kYesNoSource));
  ASSERT_EQ(mkdir("bstrings.fre", 0755), 0);  // a table that cannot be written
  struct Case {
    const char* name;
    FileOutcome outcome;
    size_t entries;
    std::string console;
    const char* reason;
  };
  const Case cases[] = {
      {"strings.eng", FileOutcome::kConverted, 2, ProcessingLine("strings.eng") + kMenuEcho, ""},
      {"strings.fre", FileOutcome::kNotWritten, 2,
       ProcessingLine("strings.fre") + "NO == 'No'\r\r\nYES == 'Yes'\r\r\n" +
           "Could not write file 'bstrings.fre'\r\r\nDone\r\r\n\r\r\n",
       "Is a directory"},
      {"strings.ger", FileOutcome::kNotOpened, 0,
       ProcessingLine("strings.ger") + "Could not open file 'strings.ger'\r\r\n",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedConsole out;
    const FileResult result = ProcessSourceFile(c.name);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.entries, c.entries);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(out.Text(), c.console);
  }
  EXPECT_EQ(ReadFileBytes("bstrings.eng"), MenuTable());
}

}  // namespace
