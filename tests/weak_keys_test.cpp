// The choice of the weak keys: the score on made-up histories, and the
// weights the records give the runs by their age.
#include "records/weak_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lessons/weak_keys.h"
#include "platform/sjis.h"
#include "records/store.h"
#include "support/files.h"

namespace {

constexpr int SHIFT = 16, SPACE = 32;

// A key typed `presses` times right and missed `misses` times, each right
// press taking mean_ms, in runs that all weigh the same.
weighed_key typed(int key, int presses, int misses, int mean_ms) {
  weighed_key k{key, presses};
  k.right = presses;
  k.missed = misses;
  k.timed = presses;
  k.ms = static_cast<double>(presses) * mean_ms;
  k.keys = presses;
  return k;
}

// The home row typed evenly: 100 presses of each key, 3 misses, 300 ms.
std::vector<weighed_key> even_home_row() {
  std::vector<weighed_key> keys;
  for (int key : {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'}) keys.push_back(typed(key, 100, 3, 300));
  return keys;
}

std::vector<weighed_key> with(std::vector<weighed_key> keys, const std::vector<weighed_key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

struct choice_case {
  const char* what;
  std::vector<weighed_key> keys;
  int count;
  std::vector<int> chosen;
};

TEST(weak_keys, the_worst_judged_keys_are_chosen_worst_first) {
  const choice_case cases[] = {
      {"three keys missed far more than the rest, Shift among them",
       with(even_home_row(), {typed('P', 100, 30, 300), typed(SHIFT, 60, 15, 300), typed(186, 100, 12, 300)}),
       WEAK_KEY_COUNT,
       {'P', SHIFT, 186}},
      {"a slow key without misses before a fast one, equal scores by key code",
       {typed('A', 100, 0, 300), typed('S', 100, 0, 300), typed('D', 100, 0, 300), typed('F', 100, 0, 500),
        typed('J', 100, 0, 200)},
       5,
       {'F', 'A', 'D', 'S', 'J'}},
      {"a key pressed twice, missed every time, is not judged",
       with(even_home_row(), {typed('Q', 2, 9, 900), typed('P', 100, 10, 300)}),
       1,
       {'P'}},
      {"twenty presses are enough to judge",
       with(even_home_row(), {typed('Q', 19, 10, 300), typed('W', 20, 5, 300)}),
       1,
       {'W'}},
      {"a slow Space counts as slow against the typical key",
       with(even_home_row(), {typed(SPACE, 100, 3, 600)}),
       1,
       {SPACE}},
      {"too few presses of every key chooses none", {typed('A', 5, 3, 300), typed('S', 10, 0, 300)}, 3, {}},
      {"no records chooses none", {}, 3, {}},
  };
  for (const choice_case& c : cases) {
    EXPECT_EQ(choose_weak_keys(c.keys, c.count), c.chosen) << c.what;
  }
}

// The score as the README tells it: the miss rate plus a fifth of the
// slowness against the middle of the judged keys' mean times, each key
// counted as typed 30 times more at the typical rate (all judged keys'
// misses over their tries) and the typical time.
TEST(weak_keys, the_score_is_the_miss_rate_and_a_fifth_of_the_slowness_as_if_typed_30_times_more) {
  std::vector<key_score> scores = score_keys(
      {typed('A', 80, 20, 400), typed('S', 100, 0, 200), typed('D', 100, 0, 300), typed('Q', 3, 3, 9000)});
  ASSERT_EQ(scores.size(), 3u);
  const double typical_rate = 20.0 / 300, typical_ms = 300;
  EXPECT_EQ(scores[0].key, 'A');
  EXPECT_DOUBLE_EQ(scores[0].miss_rate, (20 + 30 * typical_rate) / (100 + 30));
  EXPECT_DOUBLE_EQ(scores[0].ms_per_key, (80 * 400 + 30 * typical_ms) / (80 + 30));
  EXPECT_DOUBLE_EQ(scores[0].score, scores[0].miss_rate + 0.2 * (scores[0].ms_per_key / typical_ms - 1));
  EXPECT_EQ(scores[2].key, 'S');
  double s_mean = (100 * 200 + 30 * typical_ms) / 130;
  EXPECT_DOUBLE_EQ(scores[2].score, 30 * typical_rate / 130 + 0.2 * (s_mean / typical_ms - 1));
}

// Runs written to a store: misses weigh more in the later runs, and the
// Japanese course's keys are not read.
struct key_typed {
  int vk, presses, misses;
};

run_record key_run(run_kind kind, const std::vector<key_typed>& keys) {
  run_record r;
  r.kind = kind;
  r.step = kind == RUN_JAPANESE ? 7 : 1;
  r.ended = RUN_TYPED;
  for (const key_typed& k : keys) {
    r.per_key[r.key_count++] =
        run_key_stat{static_cast<std::uint8_t>(k.vk), static_cast<std::uint32_t>(k.presses),
                     static_cast<std::uint32_t>(k.misses), static_cast<std::uint32_t>(k.presses),
                     static_cast<std::uint64_t>(k.presses) * 300};
    r.keys += k.presses + k.misses;
    r.misses += k.misses;
  }
  return r;
}

TEST(weak_keys, recent_runs_weigh_more_and_the_japanese_course_is_not_read) {
  temp_dir dir;
  auto store = records_store::open(dir.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(read_weighed_keys(*store).empty());
  EXPECT_EQ(read_scored_presses(*store), 0);

  // K was missed most in all (2400 of 14400 tries against L's 1200 of
  // 13200), but never in the last 300 runs; L is missed a little all along.
  // M is missed most of all, only in the Japanese course.
  auto runs = std::make_unique<run_record[]>(600);
  for (int i = 0; i < 300; ++i) runs[i] = key_run(RUN_DRILL, {{'K', 20, 8}, {'L', 20, 2}});
  for (int i = 300; i < 600; ++i)
    runs[i] = key_run(i % 2 ? RUN_GAME : RUN_WEAK, {{'K', 20, 0}, {'L', 20, 2}});
  ASSERT_TRUE(store->write(runs.get(), 600, nullptr));
  ASSERT_TRUE(store->write(key_run(RUN_JAPANESE, {{'M', 30, 20}}), nullptr));

  std::vector<weighed_key> keys = read_weighed_keys(*store);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, 'K');
  EXPECT_EQ(keys[0].presses, 12000);
  EXPECT_EQ(choose_weak_keys(keys, 2), (std::vector<int>{'L', 'K'}));
  EXPECT_EQ(read_scored_presses(*store), 600 * 40);
}

// The result's line of a key, worked out as a person would: 18 misses in
// 100 tries is 18%, 42000 ms over 100 timed presses 420 ms.
TEST(weak_keys, a_result_line_compares_the_records_with_the_run) {
  const key_total before{'P', 82, 18, 100, 42000};
  const key_total now{'P', 19, 1, 19, 5909};
  const key_total untimed{0xA0, 12, 0, 0, 0};
  const key_total untyped{'Q', 0, 0, 0, 0};
  struct line_case {
    int vk;
    const key_total* before;
    const key_total* now;
    const char* line;
  };
  const line_case cases[] = {
      {'P', &before, &now, "P：ミス率 18% → 5%、平均 420ms → 311ms"},
      {0xA0, &before, &untimed, "左Shift：ミス率 18% → 0%"},
      {'Q', nullptr, &now, "Q：ミス率 ― → 5%"},
      {'Q', &untyped, &now, "Q：ミス率 ― → 5%"},
      {'P', &before, nullptr, "P：ミス率 18% → ―"},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(zv_sjis::sjis_to_utf8(weak_key_result_line(c.vk, c.before, c.now)), c.line);
  }
  EXPECT_EQ(zv_sjis::sjis_to_utf8(weak_keys_named({'P', 187, 32})), "今回の苦手なキー：P 「;」 Space");
  const key_total semicolon{187, 9, 1, 9, 2700};
  EXPECT_EQ(zv_sjis::sjis_to_utf8(weak_key_result_line(187, &semicolon, &semicolon)),
            "「;」：ミス率 10% → 10%、平均 300ms → 300ms");
}

}  // namespace
