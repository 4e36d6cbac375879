// The work on several cores: every index once, nested ranges, and the finish
// of each index in order, with no more indexes between work and finish than
// the window allows.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A short wait that differs from index to index, so that the threads
// overtake one another.
void Dawdle(size_t i) {
  if (i % 7 == 3)
    std::this_thread::sleep_for(std::chrono::microseconds(50 + i % 5 * 40));
}

TEST(ParallelForTest, RunsEveryIndexOnce) {
  EXPECT_GE(ParallelWidth(), 1u);
  for (size_t count : {0, 1, 2, 3, 100, 5000}) {
    std::vector<std::atomic<int>> runs(count);
    ParallelFor(count, [&](size_t i) {
      Dawdle(i);
      ++runs[i];
    });
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(runs[i], 1) << "index " << i << " of " << count;
  }
}

TEST(ParallelForTest, NestedRangesAndCallersOnManyThreadsAllFinish) {
  // Several threads at once each run a range whose bodies run ranges of
  // their own: every inner body runs once and no call waits for ever.
  const size_t kCallers = 6;
  const size_t kOuter = 20;
  const size_t kInner = 30;
  std::vector<std::atomic<int>> runs(kCallers * kOuter * kInner);
  std::vector<std::thread> callers;
  for (size_t c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      ParallelFor(kOuter, [&](size_t o) {
        ParallelFor(kInner, [&](size_t i) {
          Dawdle(i + o);
          ++runs[(c * kOuter + o) * kInner + i];
        });
      });
    });
  }
  for (std::thread& caller : callers)
    caller.join();
  for (size_t i = 0; i < runs.size(); ++i)
    ASSERT_EQ(runs[i], 1) << i;
}

TEST(ParallelForInOrderTest, FinishesInOrderWithinTheWindow) {
  for (size_t window : {1, 2, 3, 5, 64}) {
    for (size_t count : {0, 1, 7, 300}) {
      SCOPED_TRACE("window " + std::to_string(window) + ", count " + std::to_string(count));
      std::vector<int> slots(window, -1);  // what work(i) left in slot i % window
      std::vector<size_t> finished;
      std::atomic<size_t> between{0};      // indexes between the start of work and the end of finish
      std::atomic<size_t> most{0};
      std::atomic<bool> clash{false};
      ParallelForInOrder(
          count, window,
          [&](size_t i) {
            const size_t now = ++between;
            size_t seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            Dawdle(count - i);
            if (slots[i % window] != -1)
              clash = true;  // the slot still held an unfinished index
            slots[i % window] = static_cast<int>(i);
          },
          [&](size_t i) {
            if (slots[i % window] != static_cast<int>(i))
              clash = true;
            slots[i % window] = -1;
            finished.push_back(i);
            --between;
          });
      std::vector<size_t> expected(count);
      for (size_t i = 0; i < count; ++i)
        expected[i] = i;
      EXPECT_EQ(finished, expected);
      EXPECT_LE(most.load(), std::max<size_t>(window, 1));
      EXPECT_FALSE(clash);
    }
  }
}

}  // namespace
