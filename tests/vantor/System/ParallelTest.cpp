#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "vantor/System/Parallel.h"

using namespace Vantor::System;

TEST(Parallel, EveryItemOnceOnTheWorkersAsked) {
  struct Case {
    int64_t count;
    unsigned threads;
  };
  const Case cases[] = {{0, 4}, {1, 4}, {3, 8}, {1000, 1}, {1000, 4}, {1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.threads) + " threads");
    std::vector<std::atomic<int>> seen(size_t(c.count));
    std::atomic<unsigned> highestWorker{0};
    std::vector<int64_t> progress;
    const std::thread::id caller = std::this_thread::get_id();
    parallelFor(
        c.count, c.threads,
        [&](int64_t i, unsigned w) {
          ++seen[size_t(i)];
          if (w == 0) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
          }
          unsigned h = highestWorker;
          while (w > h && !highestWorker.compare_exchange_weak(h, w)) {
          }
        },
        [&](int64_t done) { progress.push_back(done); });
    for (const std::atomic<int>& s : seen) EXPECT_EQ(s, 1);
    const int64_t limit = std::min<int64_t>(threadCount(c.threads), std::max<int64_t>(c.count, 1));
    EXPECT_LT(int64_t(highestWorker), limit);
    // Progress comes from the calling thread only, growing, within the count.
    for (size_t n = 1; n < progress.size(); ++n) EXPECT_LT(progress[n - 1], progress[n]);
    if (!progress.empty()) {
      EXPECT_LE(progress.back(), c.count);
    }
  }
  EXPECT_GE(threadCount(0), 1u);
  EXPECT_EQ(threadCount(3), 3u);
}

// Whatever the thread count, the exception thrown is that of the lowest failing item.
TEST(Parallel, TheFirstFailingItemsExceptionIsThrown) {
  for (unsigned threads : {1u, 2u, 7u}) {
    SCOPED_TRACE(threads);
    std::atomic<int> started{0};
    try {
      parallelFor(500, threads, [&](int64_t i, unsigned) {
        ++started;
        if (i == 120 || i == 121 || i == 400) throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "120");
    }
    // On one thread the items after the failing one are skipped.
    if (threads == 1) {
      EXPECT_EQ(started, 121);
    }
  }
}

// A progress call that throws stops the work like a failing item, every helper joined.
TEST(Parallel, AThrowingProgressCallIsTheFailureOfItsItem) {
  for (unsigned threads : {1u, 4u}) {
    std::atomic<int> done{0};
    try {
      // Items slow enough that the calling thread does some of them and reports.
      parallelFor(
          200, threads,
          [&](int64_t, unsigned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
          },
          [](int64_t finished) {
            if (finished >= 10) throw std::runtime_error("stop");
          });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "stop");
    }
    EXPECT_LT(done, 200) << threads;
  }
}
