// The debounce's bookkeeping and the names a watch reacts to.
#include "watch/debounce.h"

#include <gtest/gtest.h>

namespace {

TEST(DebounceTest, WatchesSourceFilesButNotTheirLeftovers) {
  struct Case {
    const char* name;
    bool watched;
  };
  const Case cases[] = {
      {"strings.fre", true},       {"STRINGS.FRE", true},      {"Strings.eng", true},
      {"strings.", true},          {"strings.fre.new", false}, {"strings.fre~", false},
      {"strings.fre.bak", false},  {"strings.fre.TMP", false}, {"strings.fre.swp", false},
      {"strings.bak", false},      {"bstrings.fre", false},    {"~bs42-0.tmp", false},
      {".strings.fre.swp", false}, {"strings", false},         {"string.fre", false},
      {"notes.txt", false},        {"", false},
      // An editor's temporary file, made as mkstemp makes them.
      {"strings.fre.Xq3T9a", false}, {"strings.eng.0Ab12Z", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsWatchedName(c.name), c.watched) << c.name;
}

TEST(DebounceTest, AFileIsTakenOnceItHasBeenQuiet) {
  const int quiet = 150;
  PendingChanges pending;
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 1000, quiet), -1);
  EXPECT_TRUE(TakeQuietFiles(pending, 1000, quiet).empty());

  // Three writes in a row: each one starts the quiet period again.
  NoteChange(pending, "strings.fre", 1000);
  NoteChange(pending, "strings.fre", 1100);
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 1100, quiet), 150);
  NoteChange(pending, "strings.fre", 1200);
  EXPECT_TRUE(TakeQuietFiles(pending, 1349, quiet).empty());
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 1349, quiet), 1);

  // Another file, changed later, waits for its own quiet period.
  NoteChange(pending, "strings.eng", 1300);
  EXPECT_EQ(TakeQuietFiles(pending, 1350, quiet), std::vector<std::string>{"strings.fre"});
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 1350, quiet), 100);
  EXPECT_TRUE(TakeQuietFiles(pending, 1350, quiet).empty());

  // A late clock (a wait that overran) gives 0, never a negative wait.
  NoteChange(pending, "strings.spa", 1300);
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 2000, quiet), 0);
  EXPECT_EQ(TakeQuietFiles(pending, 2000, quiet),
            (std::vector<std::string>{"strings.eng", "strings.spa"}));
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 2000, quiet), -1);
}

TEST(DebounceTest, NoQuietPeriodTakesAFileAtOnce) {
  PendingChanges pending;
  NoteChange(pending, "strings.fre", 500);
  EXPECT_EQ(MillisecondsUntilQuiet(pending, 500, 0), 0);
  EXPECT_EQ(TakeQuietFiles(pending, 500, 0), std::vector<std::string>{"strings.fre"});
}

}  // namespace
