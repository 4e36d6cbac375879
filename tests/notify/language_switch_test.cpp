// The language switch through a recording double of the window system: which
// arguments match, what is called in which order, and the driver's hand-over.
#include "notify/language_switch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "console_capture.h"
#include "driver/buildstrings.h"
#include "notify/fake_window_system.h"
#include "test_util.h"

namespace {

using Calls = std::vector<std::string>;

// The calls are compared as whole recorded lines, so a changed window title, box text or flag
// fails the tests that use these strings.
const std::string kFind = "FindTopLevelWindow(\"D3D Window\")";
const std::string kMessageBox =
    "ShowMessageBox(\"Dravex window not found! Is it not running?\", \"Error\", 0)";

// The record line for one message: #1 stands for the window found, the number is in decimal and
// the two parameters stay 0 and 173. Send(1076) gives "SendWindowMessage(#1, 1076, 0, 173)".
std::string Send(int message) {
  return "SendWindowMessage(#1, " + std::to_string(message) + ", 0, 173)";
}

struct MatchCase {
  const char* argument;
  int index;  // -1: no language code
};

// The index is added to 1074 to get the message number, so the order eng, fre, ita, ger, spa
// matters. The misses are near ones: a letter too few or too many, a space on either side, and
// other names for the same languages.
const MatchCase kMatchCases[] = {
    {"eng", 0}, {"ENG", 0},  {"Eng", 0},     {"eNg", 0},  {"fre", 1},  {"ita", 2},
    {"ger", 3}, {"spa", 4},  {"SpA", 4},     {"en", -1},  {"engl", -1}, {"english", -1},
    {"", -1},   {"eng ", -1}, {" eng", -1},  {"e", -1},   {"deu", -1}, {"es", -1},
};

TEST(LanguageSwitchTest, MatchesTheCodesWholeWithAsciiCaseIgnored) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
    EXPECT_EQ(LanguageIndex(c.argument), c.index);
  }
}

// Both outcomes return 0 here, so only the recorded calls tell a match from a miss. "SpA" has
// index 4 and must send 1078.
TEST(LanguageSwitchTest, AGameWindowGetsTheMessageOfTheLanguage) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
    ResetFakeWindows(true);
    EXPECT_EQ(SwitchGameLanguage(c.argument), 0);
    if (c.index < 0)
      EXPECT_EQ(FakeWindowCalls(), Calls{});  // no search, no message, no box
    else
      EXPECT_EQ(FakeWindowCalls(), (Calls{kFind, Send(1074 + c.index), "ReleaseWindow(#1)"}));
  }
}

// An argument without a language code returns 0 even now, because no window is looked for. Only a
// matched code can find the window missing and give -1, and then nothing is released.
TEST(LanguageSwitchTest, AMissingWindowGivesTheMessageBoxAndMinusOne) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
    ResetFakeWindows(false);
    EXPECT_EQ(SwitchGameLanguage(c.argument), c.index < 0 ? 0 : -1);
    EXPECT_EQ(FakeWindowCalls(), c.index < 0 ? Calls{} : (Calls{kFind, kMessageBox}));
  }
}

// RunBuildStrings in a scratch folder, with the console captured.
class HandOverTest : public testing::Test {
 protected:
  // Takes the arguments by value: argv points into these strings, which must be writable and live
  // until the call returns.
  int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(&arg[0]);
    // Ends argv with a null pointer as main's is; it is not counted in argc.
    argv.push_back(nullptr);
    return RunBuildStrings(static_cast<int>(args.size()), argv.data());
  }

  ScratchDir dir_;
  // Must stay below dir_: it is initialised from dir_.path, and members are built in order of
  // declaration and destroyed in reverse.
  InDirectory in_{dir_.path};
};

TEST_F(HandOverTest, OnlyTheFirstArgumentCountsAndComesAfterEveryTable) {
  WriteFileBytes("strings.eng", SourceFileBytes(u"STR_A\nA\n$\n"));
  WriteFileBytes("strings.fre", SourceFileBytes(u"STR_A\nB\n$\n"));
  CapturedConsole console;
  ResetFakeWindows(true);
  EXPECT_EQ(Run({"buildstrings", "fre", "eng"}), 0);
  EXPECT_EQ(FakeWindowCalls(), (Calls{kFind, Send(1075), "ReleaseWindow(#1)"}));
  // Both tables were complete when the game was looked for.
  EXPECT_EQ(FilesAtFind(),
            (Calls{"bstrings.eng", "bstrings.fre", "strings.eng", "strings.fre"}));
  // The English table still comes first although the argument is "fre": the argument chooses the
  // message, not which tables are built.
  EXPECT_EQ(console.Text(),
            "Processing 'strings.eng'...\r\r\nA == 'A'\r\r\nDone\r\r\n\r\r\n"
            "Processing 'strings.fre'...\r\r\nA == 'B'\r\r\nDone\r\r\n\r\r\n");
}

TEST_F(HandOverTest, ResultsOfTheHandOver) {
  struct Case {
    std::vector<std::string> args;
    bool windowPresent;
    int result;
    Calls calls;
  };
  // An unknown first argument is not made up for by a later "eng", and the -1 of a missing window
  // becomes the driver's own result.
  const Case cases[] = {
      {{"buildstrings"}, false, 0, {}},
      {{"buildstrings", "english", "eng"}, false, 0, {}},
      {{"buildstrings", "ITA"}, false, -1, {kFind, kMessageBox}},
      {{"buildstrings", "ger"}, true, 0, {kFind, Send(1077), "ReleaseWindow(#1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Made anew for each case, so that the text compared below is that of one run.
    CapturedConsole console;
    ResetFakeWindows(c.windowPresent);
    EXPECT_EQ(Run(c.args), c.result);
    EXPECT_EQ(FakeWindowCalls(), c.calls);
    // No source file: the switch runs all the same, after the listing's line.
    EXPECT_EQ(console.Text(), "No string files in current directory\r\r\n");
  }
}

}  // namespace
