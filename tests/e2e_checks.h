// Checks that the native and the Windows end-to-end suites make alike, each
// on the program it runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_fixtures.h"
#include "test_util.h"

// Runs the tool under test with `args` in the folder `dir`.
using ToolRun = std::function<RunResult(const std::vector<std::string>& args,
                                        const std::string& dir, const RunOptions& options)>;

// No source files: the one line, exit code 0 even with a language code, and
// nothing written.
inline void ExpectNoSourceFiles(const ToolRun& run) {
  ScratchDir dir;
  WriteFileBytes(dir.File("bstrings.eng"), "table");
  RunResult result = run({"--help", "eng"}, dir.path, RunOptions());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "No string files in current directory\r\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{"bstrings.eng"});
}

// A folder in the table's place: reported, the folder left as it was, and
// the next file converted.
inline void ExpectATableThatCannotBeReplacedIsReported(const ToolRun& run) {
  ScratchDir dir;
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kYesNoSource));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kYesNoSource));
  ASSERT_EQ(mkdir(dir.File("bstrings.eng").c_str(), 0755), 0);
  RunResult result = run({}, dir.path, RunOptions());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ProcessingLine("strings.eng") + kYesNoEntries +
                            "Could not write file 'bstrings.eng'\r\r\nDone\r\r\n\r\r\n" +
                            ProcessingLine("strings.fre") + kYesNoEcho);
  EXPECT_EQ(ListDir(dir.path),
            (std::vector<std::string>{"bstrings.eng", "bstrings.fre", "strings.eng", "strings.fre"}));
  EXPECT_TRUE(ListDir(dir.File("bstrings.eng")).empty());
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kYesNoTable);
}

// Standard output a pipe whose reader has gone before an echo of about
// 200 KB, more than the pipe holds: the run goes on, and every table is written.
inline void ExpectAReaderThatGoesAwayDoesNotStopTheRun(const ToolRun& run) {
  ScratchDir dir;
  std::u16string text;
  for (int i = 0; i < 3000; ++i)
    text += u"STR_LINE\n" + std::u16string(50, u'x') + u"\n";
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(text + u"$\n"));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kYesNoSource));
  RunOptions options;
  options.closedStdoutPipe = true;
  RunResult result = run({}, dir.path, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("bstrings.fre")), kYesNoTable);
}
