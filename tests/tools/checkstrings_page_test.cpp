// End to end: the built checkstrings with --format html: the same page on
// every run but for the date line, -o, the usage errors, --help, and the
// texts that each finding's row shows beside it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

const std::string kChecker = CHECKSTRINGS_PATH;

const std::u16string kEnglish =
    u"STR_MENU_START\nNew Game\nSTR_HUD_GOLD\nGold: %d\nSTR_QUIT\nQuit\n$\n";
// A placeholder that differs, a duplicate, and QUIT missing.
const std::u16string kFrench =
    u"STR_MENU_START\nNouvelle partie\nSTR_HUD_GOLD\nOr : %s\nSTR_MENU_START\nEncore\n$\n";

void WriteFolder(const ScratchDir& dir) {
  WriteFileBytes(dir.File("strings.eng"), SourceFileBytes(kEnglish));
  WriteFileBytes(dir.File("strings.fre"), SourceFileBytes(kFrench));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The row of the findings table of the finding of `rule`, from <tr to </tr>.
std::string RowOf(const std::string& page, const std::string& rule) {
  const std::string start = "<tr role=\"row\" data-severity=";
  for (size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const std::string row = page.substr(at, page.find("</tr>", at) - at);
    if (row.find(" data-rule=\"" + rule + "\"") != std::string::npos) return row;
  }
  return "";
}

TEST(CheckStringsPageTest, TheSamePageApartFromTheDateLine) {
  ScratchDir dir;
  WriteFolder(dir);
  const RunResult first = RunProgram(kChecker, {"--format", "html", "--date", "day one"}, dir.path);
  const RunResult again = RunProgram(kChecker, {"--format=html", "--date=day one"}, dir.path);
  const RunResult later = RunProgram(kChecker, {"--format", "html", "--date", "day two"}, dir.path);
  ASSERT_EQ(first.status, 1) << first.err;  // errors, as in the text report
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(again.out, first.out);
  const std::vector<std::string> one = Lines(first.out);
  const std::vector<std::string> two = Lines(later.out);
  ASSERT_EQ(one.size(), two.size());
  std::vector<std::string> differing;
  for (size_t i = 0; i < one.size(); ++i)
    if (one[i] != two[i]) differing.push_back(two[i]);
  ASSERT_EQ(differing.size(), 1u);
  EXPECT_NE(differing[0].find("<dt>Date</dt><dd>day two</dd>"), std::string::npos);
  // Without --date: now, in UTC, as "2024-06-01 12:00 UTC".
  const std::string now = RunProgram(kChecker, {"--format", "html"}, dir.path).out;
  const std::string before = "<dt>Date</dt><dd>";
  const size_t at = now.find(before);
  ASSERT_NE(at, std::string::npos);
  const std::string date = now.substr(at + before.size(), 25);
  const std::string shape = "0000-00-00 00:00 UTC</dd>";
  for (size_t i = 0; i < shape.size(); ++i)
    EXPECT_TRUE(shape[i] == '0' ? date[i] >= '0' && date[i] <= '9' : date[i] == shape[i]) << date;
}

TEST(CheckStringsPageTest, OutputFileAndStandardOutput) {
  ScratchDir dir;
  WriteFolder(dir);
  const std::vector<std::string> page = {"--format", "html", "--date", "d"};
  const RunResult shown = RunProgram(kChecker, page, dir.path);
  std::vector<std::string> toFile = page;
  toFile.insert(toFile.end(), {"-o", "report.html"});
  const RunResult written = RunProgram(kChecker, toFile, dir.path);
  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadFileBytes(dir.File("report.html")), shown.out);
  std::vector<std::string> dash = page;
  dash.insert(dash.end(), {"-o-"});
  EXPECT_EQ(RunProgram(kChecker, dash, dir.path).out, shown.out);
  // -o takes any report, and a file that cannot be written is an I/O error.
  EXPECT_EQ(RunProgram(kChecker, {"--format", "json", "--output", "found.json"}, dir.path).out, "");
  EXPECT_EQ(ReadFileBytes(dir.File("found.json")),
            RunProgram(kChecker, {"--format", "json"}, dir.path).out);
  const RunResult nowhere =
      RunProgram(kChecker, {"--format", "html", "-o", "no/such/x.html"}, dir.path);
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_EQ(nowhere.out, "");
  EXPECT_EQ(nowhere.err.rfind("checkstrings: cannot write 'no/such/x.html': ", 0), 0u)
      << nowhere.err;
  EXPECT_FALSE(PathExists(dir.File("no")));
}

TEST(CheckStringsPageTest, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--statistics", "--format", "html"},
       "checkstrings: --statistics takes --format text or json\n"},
      {{"--date", "today"}, "checkstrings: --date goes with --format html\n"},
      {{"--format", "xml"}, "checkstrings: --format takes text, json, sarif or html, not 'xml'\n"},
      {{"-o", ""}, "checkstrings: --output needs a file name\n"},
  };
  ScratchDir dir;
  WriteFolder(dir);
  for (const auto& c : cases) {
    const RunResult run = RunProgram(kChecker, c.args, dir.path);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.message) + "Try 'checkstrings --help'.\n");
  }
}

TEST(CheckStringsPageTest, HelpNamesTheFormatAndItsOptions) {
  const RunResult help = RunProgram(kChecker, {"--help"}, ".");
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"--format FORMAT", "or html: a", "-o, --output FILE", "--date TEXT"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// Each row shows the identifier, the reference's text and the translation:
// of the finding's own line, or of its note's where the finding stands on
// the end line (a missing identifier).
TEST(CheckStringsPageTest, TheTextsBesideEachFinding) {
  ScratchDir dir;
  WriteFolder(dir);
  const std::string page = RunProgram(kChecker, {"--format", "html", "--date", "d"}, dir.path).out;
  const struct {
    const char* rule;
    const char* identifier;
    const char* reference;
    const char* translation;
  } cases[] = {
      {"placeholders", "HUD_GOLD", "Gold: %d", "Or : %s"},
      {"duplicate-id", "MENU_START", "New Game", "Encore"},
      {"missing-id", "QUIT", "Quit", nullptr},
  };
  for (const auto& c : cases) {
    const std::string row = RowOf(page, c.rule);
    ASSERT_NE(row, "") << c.rule;
    EXPECT_NE(row.find(std::string("class=\"id\">") + c.identifier + "</td>"), std::string::npos)
        << row;
    EXPECT_NE(row.find(std::string("data-text=\"reference\">") + c.reference + "</td>"),
              std::string::npos)
        << row;
    if (c.translation)
      EXPECT_NE(row.find(std::string("data-text=\"translation\">") + c.translation + "</td>"),
                std::string::npos)
          << row;
    else
      EXPECT_EQ(row.find("data-text=\"translation\""), std::string::npos) << row;
  }
}

}  // namespace
