// The batch within its limits: however many files it may take at once and
// however little memory it may take, the console bytes and what became of
// each file are those of the files taken one by one, and nothing waits for
// ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "driver/batch.h"
#include "test_util.h"

namespace {

TEST(BatchLimitsTest, AnyLimitsGiveTheTurnsOneByOne) {
  ScratchDir dir;
  InDirectory in(dir.path);
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "strings." + std::to_string(10 + i);
    names.push_back(name);
    std::u16string text;
    for (int k = 0; k < (i % 3 == 0 ? 3000 : 3); ++k) {
      const std::string key = std::to_string((k * 31 + i) % 3000);
      text += u"STR_K" + std::u16string(key.begin(), key.end()) + u"\n" +
              (k % 5 ? u"v" : u"v\\q") + u"\n";
    }
    if (i == 3)
      ASSERT_EQ(mkdir(name.c_str(), 0755), 0);  // cannot be opened: its turn is two lines
    else
      WriteFileBytes(name, SourceFileBytes(text + u"$\n"));
  }
  ASSERT_EQ(mkdir("bstrings.17", 0755), 0);  // cannot be written

  std::string expected;
  std::vector<FileResult> one;
  {
    CapturedConsole out;
    for (const std::string& name : names)
      one.push_back(ProcessSourceFile(name));
    expected = out.Text();
  }
  const struct {
    const char* what;
    BatchLimits limits;
  } cases[] = {
      {"one file at a time", {1, UINT64_MAX}},
      {"two files at once", {2, UINT64_MAX}},
      {"as many as there are files", {names.size(), UINT64_MAX}},
      {"memory for one file only", {8, 1}},
      {"memory for about two files", {8, 2 * 2 * 60000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedConsole out;
    const std::vector<FileResult> results = ProcessSourceFiles(names, c.limits);
    EXPECT_TRUE(out.Text() == expected) << "the console bytes differ";
    ASSERT_EQ(results.size(), one.size());
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].outcome, one[i].outcome) << names[i];
      EXPECT_EQ(results[i].entries, one[i].entries) << names[i];
      EXPECT_EQ(results[i].reason, one[i].reason) << names[i];
    }
  }
  EXPECT_EQ(one[3].outcome, FileOutcome::kNotOpened);
  EXPECT_EQ(one[7].outcome, FileOutcome::kNotWritten);
}

}  // namespace
