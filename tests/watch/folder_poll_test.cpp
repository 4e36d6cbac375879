// Watching by looking: what differs between two snapshots, and how long a
// wait may last.
#include "watch/folder_poll.h"

#include <gtest/gtest.h>

namespace {

FileStamp Stamp(uint64_t size, int64_t modified, uint64_t id) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = size;
  stamp.modified = modified;
  stamp.id = id;
  return stamp;
}

TEST(FolderPollTest, ChangesAreNewGoneOrRestampedNames) {
  const FolderSnapshot before = {{"strings.eng", Stamp(10, 100, 1)},
                                 {"strings.fre", Stamp(10, 100, 2)},
                                 {"strings.ger", Stamp(10, 100, 3)},
                                 {"strings.ita", Stamp(10, 100, 4)},
                                 {"strings.spa", Stamp(10, 100, 5)}};
  const FolderSnapshot after = {{"strings.eng", Stamp(10, 100, 1)},   // as it was
                                {"strings.fre", Stamp(12, 100, 2)},   // grown
                                {"strings.ger", Stamp(10, 101, 3)},   // written, same size
                                {"strings.ita", Stamp(10, 100, 9)},   // replaced by rename
                                {"strings.new", Stamp(1, 1, 8)}};     // created; spa removed
  std::vector<std::string> names;
  SnapshotChanges(before, after, names);
  EXPECT_EQ(names, (std::vector<std::string>{"strings.fre", "strings.ger", "strings.ita",
                                             "strings.new", "strings.spa"}));
  names.clear();
  SnapshotChanges(after, after, names);
  EXPECT_TRUE(names.empty());
}

TEST(FolderPollTest, AWaitEndsAtTheDeadlineOrTheNextLook) {
  EXPECT_EQ(WaitLimit(1000, -1, 1500), 500);    // no deadline: until the next look
  EXPECT_EQ(WaitLimit(1000, 1200, 1500), 200);  // the deadline comes first
  EXPECT_EQ(WaitLimit(1000, 1800, 1500), 500);
  EXPECT_EQ(WaitLimit(1000, 900, 1500), 0);     // both past: no wait, never a negative one
  EXPECT_EQ(WaitLimit(1600, -1, 1500), 0);
}

}  // namespace
