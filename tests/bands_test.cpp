// The band helpers of large redraws: which rows each band gets, that every
// row is done once whatever the helpers do, and that a helper that could
// not be started leaves nothing queued for the others to spin on.
#include "platform/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using band = std::pair<int, int>;

// The bands one run hands to work, sorted, and the threads that did them.
struct recorded {
  std::vector<band> bands;
  std::vector<std::thread::id> threads;
};

recorded run_and_record(band_helpers& helpers, int rows, int bands, int wanted) {
  recorded r;
  std::mutex mutex;
  helpers.run(rows, bands, wanted, [&](int first, int end) {
    std::lock_guard<std::mutex> lock(mutex);
    r.bands.push_back({first, end});
    r.threads.push_back(std::this_thread::get_id());
  });
  std::sort(r.bands.begin(), r.bands.end());
  return r;
}

// The helpers' queue empties once each helper offered a job has taken it;
// a job that stays queued would keep every helper awake.
bool queue_empties(const band_helpers& helpers) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (helpers.jobs_waiting() > 0) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(bands, each_band_gets_its_rows_and_the_rows_are_covered_once) {
  struct band_case {
    int rows, bands;
    std::vector<band> expected;
  };
  const band_case cases[] = {
      {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},
      {3, 8, {{0, 1}, {1, 2}, {2, 3}}},  // never more bands than rows
      {7, 1, {{0, 7}}},
      {1, 1, {{0, 1}}},
  };
  band_helpers helpers;
  for (const band_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows in " << c.bands << " bands");
    EXPECT_EQ(run_and_record(helpers, c.rows, c.bands, 2).bands, c.expected);
  }
  EXPECT_TRUE(run_and_record(helpers, 0, 4, 2).bands.empty());
}

TEST(bands, without_helpers_the_caller_does_every_band_and_nothing_is_queued) {
  band_helpers helpers;
  recorded r = run_and_record(helpers, 12, 4, 0);
  EXPECT_EQ(r.bands, (std::vector<band>{{0, 3}, {3, 6}, {6, 9}, {9, 12}}));
  for (std::thread::id id : r.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(helpers.started(), 0);
  EXPECT_EQ(helpers.jobs_waiting(), 0);

  // Too little work for a thread: one call for all the rows, here.
  std::vector<band> calls;
  for_each_band(50, 50 * 40, [&](int first, int end) { calls.push_back({first, end}); });
  EXPECT_EQ(calls, (std::vector<band>{{0, 50}}));
}

// The first helper cannot be started: the job is done by its caller, is
// offered to no one, and a later job, with helpers, is taken and gone.
TEST(bands, a_helper_that_cannot_be_started_leaves_no_job_behind) {
  int starts_asked = 0;
  band_helpers helpers([&] { return ++starts_asked > 1; });
  recorded alone = run_and_record(helpers, 40, 8, 3);
  EXPECT_EQ(alone.bands.size(), 8u);
  for (std::thread::id id : alone.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(helpers.started(), 0);
  EXPECT_EQ(helpers.jobs_waiting(), 0);

  recorded shared = run_and_record(helpers, 40, 8, 3);
  EXPECT_EQ(shared.bands.size(), 8u);
  EXPECT_EQ(helpers.started(), 3);
  EXPECT_TRUE(queue_empties(helpers)) << "a job stayed queued, and the helpers spin on it";
}

// Many jobs from two callers at once: every row of every job done exactly
// once, and the queue empty at the end.
TEST(bands, many_jobs_at_once_each_do_every_row_once) {
  constexpr int JOBS = 500, ROWS = 64;
  band_helpers helpers;
  std::atomic<int> wrong{0};
  auto caller = [&] {
    for (int j = 0; j < JOBS; ++j) {
      std::vector<std::atomic<int>> done(ROWS);
      helpers.run(ROWS, 16, 3, [&](int first, int end) {
        for (int row = first; row < end; ++row) done[row] += 1;
      });
      for (const auto& row : done) wrong += row.load() != 1;
    }
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(helpers.started(), 3);
  EXPECT_TRUE(queue_empties(helpers));
}

// Late askers get nothing and move the count no further, so it can never
// wrap round into a band again.
TEST(bands, the_counter_hands_each_band_once_and_stops_at_the_last) {
  band_counter few(3);
  EXPECT_EQ(few.take(), 0);
  EXPECT_EQ(few.take(), 1);
  EXPECT_EQ(few.take(), 2);
  for (int late = 0; late < 1000; ++late) ASSERT_EQ(few.take(), -1);
  EXPECT_EQ(few.handed_out(), 3);

  constexpr int BANDS = 20000;
  band_counter many(BANDS);
  std::vector<std::atomic<int>> taken(BANDS);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int b = many.take(); b >= 0; b = many.take()) taken[b] += 1;
      for (int late = 0; late < 100; ++late) many.take();
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& b : taken) ASSERT_EQ(b.load(), 1);
  EXPECT_EQ(many.handed_out(), BANDS);
}

}  // namespace
