// The records database's schema versions and what the statistics read from
// it: the migrations from every earlier version (the SQL fixtures in
// tests/records_schema/), the totals the writes keep, and the queries of
// the statistics window.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lessons/result_line.h"
#include "platform/sjis.h"
#include "records/export.h"
#include "records/statistics.h"
#include "records/store.h"
#include "records/weak_keys.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/time_zone.h"
#include "tools/history.h"

namespace {

// The days of the totals are local days: the tests keep to UTC.
class statistics : public testing::Test {
 protected:
  scoped_time_zone utc_{"UTC"};
  temp_dir dir_;
};

// Builds a database from plain SQL, without the store, so that the schema is the script's own. The
// handle is closed on failure too, because sqlite3_open usually gives one even when it fails.
bool load_sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::string fixture(int version) {
  return std::string(ZV_SOURCE_DIR) + "/tests/records_schema/version" + std::to_string(version) + ".sql";
}

// Flattens a total so that one comparison covers all its fields: key code, presses, misses, timed
// presses, milliseconds.
std::vector<std::int64_t> numbers(const key_total& k) {
  return {k.vk, k.presses, k.misses, k.timed, k.total_ms};
}

std::vector<std::int64_t> kana_numbers(const kana_total& k) {
  return {k.kana, k.presses, k.misses, k.timed, k.total_ms, k.keys, k.keyed_ms};
}

std::int64_t one_number(const records_store& store, const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(store.handle(), sql, -1, &s, nullptr);
  sqlite3_step(s);
  std::int64_t n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return n;
}

// Each total against what the rows of every run add up to.
void expect_totals_add_up_the_rows(const records_store& store) {
  const char* pairs[][2] = {
      {"SELECT sum(presses * 7 + misses * 5 + timed * 3 + total_ms) FROM run_keys",
       "SELECT sum(presses * 7 + misses * 5 + timed * 3 + total_ms) FROM key_totals"},
      {"SELECT sum(count * (asked + 3 * pressed)) FROM run_confusions",
       "SELECT sum(count * (asked + 3 * pressed)) FROM confusion_totals"},
      {"SELECT count(*) * 1000000 + sum(duration_ms) FROM runs",
       "SELECT sum(runs) * 1000000 + sum(duration_ms) FROM day_totals"},
      {"SELECT count(*) FROM runs WHERE ended = 'typed'", "SELECT sum(finished) FROM day_totals"},
      {"SELECT sum(keys - misses) FROM runs WHERE ended = 'typed'",
       "SELECT sum(finished_keys - finished_misses) FROM day_totals"},
      {"SELECT sum(duration_ms) FROM runs WHERE ended = 'typed'", "SELECT sum(finished_ms) FROM day_totals"},
  };
  for (const auto& pair : pairs) {
    EXPECT_EQ(one_number(store, pair[0]), one_number(store, pair[1])) << pair[1];
    EXPECT_GT(one_number(store, pair[0]), 0);
  }
}

TEST_F(statistics, every_earlier_schema_version_has_a_fixture) {
  // The current version is left out: nothing has to be migrated from it.
  for (int version = 1; version < records_store::current_version(); ++version) {
    EXPECT_FALSE(read_file(fixture(version)).empty()) << "no fixture of version " << version;
  }
}

// The version 1 fixture, brought up to date: its runs as they were, and
// totals that add up its rows.
TEST_F(statistics, a_version_1_database_is_migrated_with_its_runs_and_their_totals) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(1))));
  store_error error = store_error::none;
  auto store = records_store::open(path, &error);
  ASSERT_NE(store, nullptr) << static_cast<int>(error);
  EXPECT_EQ(store->version(), records_store::current_version());
  // The totals made from the old rows: a run left before its end is
  // counted in the day's runs and time, not among its finished runs.
  expect_totals_add_up_the_rows(*store);

  std::vector<std::string> runs;
  store->for_each_run(true, [&](const run_record& r) {
    runs.push_back(std::string(run_kind_names[r.kind]) + " " + std::to_string(r.keys) + " " +
                   run_ending_names[r.ended] + " " + std::to_string(r.key_count) + " keys " +
                   std::to_string(r.confusion_count) + " pairs");
    return true;
  });
  EXPECT_EQ(runs, (std::vector<std::string>{"drill 32 typed 2 keys 1 pairs", "timed 5 left 1 keys 1 pairs",
                                            "game 120 typed 2 keys 1 pairs"}));

  std::vector<key_total> all = read_key_totals(*store, ALL_STEPS);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(numbers(all[0]), (std::vector<std::int64_t>{32, 20, 0, 20, 4000}));
  EXPECT_EQ(numbers(all[1]), (std::vector<std::int64_t>{65, 120, 7, 118, 38200}));
  EXPECT_EQ(numbers(all[2]), (std::vector<std::int64_t>{83, 10, 0, 10, 2800}));
  std::vector<key_total> step_one = read_key_totals(*store, 1);
  ASSERT_EQ(step_one.size(), 2u);
  EXPECT_EQ(numbers(step_one[0]), (std::vector<std::int64_t>{65, 24, 3, 22, 7200}));

  std::vector<confusion_total> pairs = read_confusions(*store, ALL_STEPS, 10);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ((std::vector<std::int64_t>{pairs[0].asked, pairs[0].pressed, pairs[0].count}),
            (std::vector<std::int64_t>{65, 16, 4}));
  EXPECT_EQ((std::vector<std::int64_t>{pairs[1].asked, pairs[1].pressed, pairs[1].count}),
            (std::vector<std::int64_t>{65, 83, 3}));

  std::vector<progress_point> days = read_day_progress(*store, ALL_STEPS);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].time, 1699920000);  // 2023-11-14
  EXPECT_EQ(days[0].speed, 30 * 60000 / 9000);
  EXPECT_EQ(days[0].accuracy, 30 * 1000 / 32);
  EXPECT_EQ(days[1].time, 1700006400);
  EXPECT_EQ(days[1].speed, 116 * 60000 / 40000);
  records_summary summary = read_summary(*store, 1700090000);
  EXPECT_EQ(summary.runs, 3);
  EXPECT_EQ(summary.duration_ms, 52000);
  EXPECT_EQ(summary.today_runs, 1);
  EXPECT_EQ(summary.today_ms, 40000);

  // Writing goes on into the migrated totals.
  auto run = std::make_unique<run_record>();
  run->started = 1700090500;
  run->kind = RUN_DRILL;
  run->step = 1;
  run->stage = 2;
  run->keys = 3;
  run->misses = 1;
  run->ended = RUN_TYPED;
  run->key_count = 1;
  run->per_key[0] = run_key_stat{65, 2, 1, 2, 600};
  run->confusion_count = 1;
  run->confusions[0] = run_confusion{65, 83, 1};
  ASSERT_TRUE(store->write(*run, &error));
  EXPECT_EQ(numbers(read_key_totals(*store, 1)[0]), (std::vector<std::int64_t>{65, 26, 4, 24, 7800}));
  EXPECT_EQ(read_confusions(*store, 1, 1)[0].count, 4);
  EXPECT_EQ(read_summary(*store, 1700090000).today_runs, 2);
}

// The version 2 fixture (before the kana were kept): its runs as they were,
// and the kana of a run written after the migration kept per run and in
// the totals of its input method.
TEST_F(statistics, a_version_2_database_is_migrated_and_keeps_the_kana_of_later_runs) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(2))));
  auto store = records_store::open(path, nullptr);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->version(), records_store::current_version());
  EXPECT_EQ(store->run_count(), 4);
  EXPECT_TRUE(read_kana_totals(*store, KEY_SET_KANA).empty());

  const std::uint16_t shi = 0x82B5, tsu = 0x82C1;  // し, っ
  auto run = std::make_unique<run_record>();
  run->started = 1700091000;
  run->kind = RUN_JAPANESE;
  run->step = 7;
  run->key_set = KEY_SET_KANA;
  run->ended = RUN_TYPED;
  run->kana_count = 2;
  run->per_kana[0] = run_kana_stat{shi, 5, 2, 4, 2000};
  run->per_kana[1] = run_kana_stat{tsu, 3, 0, 3, 900};
  ASSERT_TRUE(store->write(*run, nullptr));
  run->key_set = KEY_SET_ROMAJI;
  run->per_kana[0].misses = 0;
  ASSERT_TRUE(store->write(*run, nullptr));

  std::vector<std::string> kana;
  store->for_each_run(true, [&](const run_record& r) {
    for (int i = 0; i < r.kana_count; ++i)
      kana.push_back(kana_utf8(r.per_kana[i].kana) + " " + std::to_string(r.per_kana[i].misses));
    return true;
  });
  EXPECT_EQ(kana, (std::vector<std::string>{"し 2", "っ 0", "し 0", "っ 0"}));
  std::vector<kana_total> by_kana = read_kana_totals(*store, KEY_SET_KANA);
  ASSERT_EQ(by_kana.size(), 2u);
  EXPECT_EQ(kana_numbers(by_kana[0]), (std::vector<std::int64_t>{shi, 5, 2, 4, 2000, 0, 0}));
  std::vector<weighed_key> weighed = read_weighed_kana(*store, KEY_SET_KANA);
  ASSERT_EQ(weighed.size(), 2u);
  EXPECT_EQ(weighed[0].key, shi);
  EXPECT_DOUBLE_EQ(weighed[0].missed, 2);
  EXPECT_EQ(read_weighed_kana(*store, KEY_SET_ROMAJI)[0].missed, 0);
}

// What the writes kept up to date is what the rows add up to.
TEST_F(statistics, the_totals_are_the_sums_of_the_rows_of_every_run) {
  auto store = records_store::open(dir_.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  history_plan plan;
  plan.runs = 400;
  plan.days = 9;
  ASSERT_TRUE(write_history(*store, plan));
  expect_totals_add_up_the_rows(*store);
  EXPECT_EQ(
      one_number(*store,
                 "SELECT sum(presses * 7 + misses * 5 + timed * 3 + total_ms + keys * 11) FROM run_kana"),
      one_number(*store,
                 "SELECT sum(presses * 7 + misses * 5 + timed * 3 + total_ms + keys * 11) FROM kana_totals"));
  EXPECT_EQ(one_number(*store, "SELECT sum(total_ms) FROM run_kana WHERE keys > 0"),
            one_number(*store, "SELECT sum(keyed_ms) FROM kana_totals"));
  EXPECT_GT(one_number(*store, "SELECT sum(keys) FROM run_kana"), 0);
  EXPECT_GT(one_number(*store, "SELECT count(*) FROM run_kana"), 0);
  EXPECT_EQ(one_number(*store, "SELECT count(DISTINCT day) FROM day_totals"), 9);
}

// Clears the record first, so one buffer can serve many runs without carrying fields over. The
// speed is stored as given and not worked out from the keys; the duration is always 10 seconds.
run_record* typed_run(run_record* r, std::int64_t started, int step, int speed, int keys, int misses,
                      run_ending ended = RUN_TYPED) {
  *r = run_record{};
  r->started = started;
  r->kind = step == 5 ? RUN_GAME : RUN_DRILL;
  r->step = step;
  r->stage = step == 5 ? 0 : 1;
  r->speed = speed;
  r->keys = keys;
  r->misses = misses;
  r->duration_ms = 10000;
  r->ended = ended;
  return r;
}

TEST_F(statistics, a_steps_summary_has_its_best_and_its_recent_finished_runs) {
  auto store = records_store::open(dir_.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  auto r = std::make_unique<run_record>();
  const std::int64_t day = 1700006400;
  // Step 1: 12 finished runs (speed 100 + 10 i, one miss in i + 30 keys),
  // a faster one that was left, and a game run.
  for (int i = 0; i < 12; ++i)
    ASSERT_TRUE(store->write(*typed_run(r.get(), day + i, 1, 100 + 10 * i, 30 + i, 1), nullptr));
  // At speed 900 and without a miss, this run would take both bests if left runs counted.
  ASSERT_TRUE(store->write(*typed_run(r.get(), day + 100, 1, 900, 10, 0, RUN_LEFT), nullptr));
  ASSERT_TRUE(store->write(*typed_run(r.get(), day + 200, 5, 50, 100, 50), nullptr));

  // Runs and duration include the left run: 13 runs of 10000 ms. The best accuracy is that of the
  // last finished run, 40 right of 41, or 975.
  step_summary s = read_step_summary(*store, 1);
  EXPECT_EQ(s.runs, 13);
  EXPECT_EQ(s.finished, 12);
  EXPECT_EQ(s.duration_ms, 130000);
  EXPECT_EQ(s.best_speed, 210) << "a left run does not count";
  EXPECT_EQ(s.best_accuracy, 40 * 1000 / 41);
  // The last ten finished: speeds 120..210.
  EXPECT_EQ(s.recent_speed, 165);
  EXPECT_EQ(read_step_summary(*store, ALL_STEPS).runs, 14);
  EXPECT_EQ(read_step_summary(*store, 5).best_accuracy, 500);
  // A step without runs gives zeros, not a failure.
  EXPECT_EQ(read_step_summary(*store, 3).runs, 0);

  // The newest three finished runs, oldest first: 190, 200, 210. The left run is later than these
  // but is skipped.
  std::vector<progress_point> last = read_run_progress(*store, 1, 3);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].speed, 190);
  EXPECT_EQ(last[2].speed, 210);
  EXPECT_EQ(last[2].accuracy, 40 * 1000 / 41);
  EXPECT_EQ(read_run_progress(*store, ALL_STEPS, 1)[0].speed, 50);
  // One second before midnight none of the runs is today's; in the last second of the day all 14
  // are, the left one included.
  EXPECT_EQ(read_summary(*store, day - 1).today_runs, 0);
  EXPECT_EQ(read_summary(*store, day + 86399).today_runs, 14);
}

// The clock set back a year before the last two runs: the recent runs are
// the last ten recorded, and the chart by run is in that order too.
TEST_F(statistics, the_recent_runs_are_the_last_recorded_whatever_the_clock_said) {
  auto store = records_store::open(dir_.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  auto r = std::make_unique<run_record>();
  const std::int64_t day = 1700006400, year = 365 * 86400;
  for (int i = 0; i < 12; ++i) {
    std::int64_t started = i < 10 ? day + i : day - year + i;
    ASSERT_TRUE(store->write(*typed_run(r.get(), started, 1, 100 + 10 * i, 30, 0), nullptr));
  }
  // The last ten recorded: speeds 120..210.
  EXPECT_EQ(read_step_summary(*store, 1).recent_speed, 165);
  EXPECT_EQ(read_step_summary(*store, ALL_STEPS).recent_speed, 165);
  std::vector<progress_point> last = read_run_progress(*store, 1, 2);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].speed, 200);
  EXPECT_EQ(last[1].speed, 210);
}

run_record* japanese_run(run_record* r, std::int64_t started, int key_set, int speed, int kana_speed) {
  typed_run(r, started, 7, speed, 60, 3);
  r->kind = RUN_JAPANESE;
  r->stage = 0;
  r->key_set = key_set;
  r->kana_per_minute = kana_speed;
  r->key_count = 1;
  r->per_key[0] = run_key_stat{'K', 57, 3, 50, 15000};
  r->confusion_count = 1;
  r->confusions[0] = run_confusion{'K', 'L', 3};
  return r;
}

// Romaji and kana input apart in every figure, kana a minute kept per run
// and its mean per day.
TEST_F(statistics, the_japanese_courses_input_methods_are_apart_with_their_kana_a_minute) {
  auto store = records_store::open(dir_.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  auto r = std::make_unique<run_record>();
  const std::int64_t day = 1700006400;
  ASSERT_TRUE(store->write(*japanese_run(r.get(), day, KEY_SET_ROMAJI, 120, 50), nullptr));
  ASSERT_TRUE(store->write(*japanese_run(r.get(), day + 10, KEY_SET_KANA, 71, 40), nullptr));
  ASSERT_TRUE(store->write(*japanese_run(r.get(), day + 20, KEY_SET_KANA, 80, 45), nullptr));
  std::vector<std::int64_t> runs;
  store->for_each_run(false, [&](const run_record& run) {
    runs.push_back(run.kana_per_minute);
    return true;
  });
  EXPECT_EQ(runs, (std::vector<std::int64_t>{50, 40, 45}));

  const run_selection romaji(JAPANESE_STEP, KEY_SET_ROMAJI), kana(JAPANESE_STEP, KEY_SET_KANA);
  step_summary k = read_step_summary(*store, kana);
  EXPECT_EQ(k.runs, 2);
  EXPECT_EQ(k.best_speed, 80);
  EXPECT_EQ(k.best_kana_speed, 45);
  EXPECT_EQ(k.recent_kana_speed, 42);
  EXPECT_EQ(read_step_summary(*store, romaji).best_kana_speed, 50);
  EXPECT_EQ(read_step_summary(*store, JAPANESE_STEP).runs, 3) << "the step holds both";
  EXPECT_EQ(read_key_totals(*store, kana)[0].presses, 114);
  EXPECT_EQ(read_key_totals(*store, romaji)[0].presses, 57);
  EXPECT_EQ(read_confusions(*store, kana, 5)[0].count, 6);
  std::vector<progress_point> days = read_day_progress(*store, kana);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].kana_speed, 42) << "the mean of the day's runs";
  EXPECT_EQ(read_run_progress(*store, kana, 5)[1].kana_speed, 45);
  EXPECT_EQ(read_day_progress(*store, 1).size(), 0u);
}

// The version 3 fixture, brought up to date: the drills' totals as they
// were, the Japanese ones summed again by input method, no kana speeds for
// the runs of before.
TEST_F(statistics, a_version_3_database_keeps_its_totals_and_splits_the_japanese_ones) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(3))));
  store_error error = store_error::none;
  auto store = records_store::open(path, &error);
  ASSERT_NE(store, nullptr) << static_cast<int>(error);
  EXPECT_EQ(store->version(), records_store::current_version());
  const run_selection romaji(JAPANESE_STEP, KEY_SET_ROMAJI), kana(JAPANESE_STEP, KEY_SET_KANA);
  auto all_numbers = [](const std::vector<key_total>& keys) {
    std::vector<std::vector<std::int64_t>> out;
    for (const key_total& k : keys) out.push_back(numbers(k));
    return out;
  };
  EXPECT_EQ(all_numbers(read_key_totals(*store, 1)),
            (std::vector<std::vector<std::int64_t>>{{65, 20, 2, 19, 5700}, {83, 10, 0, 10, 2800}}));
  EXPECT_EQ(all_numbers(read_key_totals(*store, romaji)),
            (std::vector<std::vector<std::int64_t>>{{65, 40, 2, 39, 20000}, {75, 17, 1, 17, 9000}}));
  EXPECT_EQ(all_numbers(read_key_totals(*store, kana)),
            (std::vector<std::vector<std::int64_t>>{
                {65, 30, 4, 29, 25000}, {75, 7, 1, 6, 4000}, {160, 15, 1, 0, 0}}));
  EXPECT_EQ(read_confusions(*store, kana, 5).size(), 3u);
  EXPECT_EQ(read_confusions(*store, romaji, 5).size(), 2u);
  EXPECT_EQ(read_step_summary(*store, kana).runs, 2);
  EXPECT_EQ(read_step_summary(*store, kana).finished, 1);
  EXPECT_EQ(read_step_summary(*store, romaji).duration_ms, 30000);
  EXPECT_EQ(read_step_summary(*store, kana).best_kana_speed, 0) << "not known for the runs of before";
  EXPECT_EQ(read_summary(*store, 1700090000).runs, 4);
  EXPECT_EQ(read_day_progress(*store, kana)[0].kana_speed, NO_KANA_SPEED);
  expect_totals_add_up_the_rows(*store);
  store->for_each_run(false, [](const run_record& run) {
    EXPECT_EQ(run.kana_per_minute, NO_KANA_SPEED);
    return true;
  });
}

// The version 4 fixture, brought up to date: its runs as they were, none
// saying where its words came from; a run written now says it.
TEST_F(statistics, a_version_4_database_keeps_its_runs_and_a_new_run_has_its_source) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(4))));
  store_error error = store_error::none;
  auto store = records_store::open(path, &error);
  ASSERT_NE(store, nullptr) << static_cast<int>(error);
  EXPECT_EQ(store->version(), records_store::current_version());
  expect_totals_add_up_the_rows(*store);
  auto run = std::make_unique<run_record>();
  run->started = 1700100000;
  run->kind = RUN_JAPANESE;
  run->step = JAPANESE_STEP;
  run->key_set = KEY_SET_ROMAJI;
  run->keys = 10;
  run->duration_ms = 5000;
  run->source = SOURCE_OWN;
  run->ended = RUN_TYPED;
  ASSERT_TRUE(store->write(*run, nullptr));
  std::vector<std::string> sources;
  store->for_each_run(false, [&](const run_record& r) {
    sources.push_back(run_source_names[r.source]);
    EXPECT_EQ(run_source_from_name(run_source_names[r.source]), r.source);
    return true;
  });
  EXPECT_EQ(sources, (std::vector<std::string>{"", "", "", "", "own"}));
}

// The version 5 fixture, brought up to date: its kana keep their presses,
// misses and times, with no keys, so their times tell no pace: the slow う
// of a run of before is not weak for it, and し, missed most, is the
// weakest. A run written now counts its keys, in the run and in the
// totals, whose time a key leaves out the time of before.
TEST_F(statistics, a_version_5_database_keeps_its_kana_whose_times_without_keys_tell_no_pace) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(5))));
  store_error error = store_error::none;
  auto store = records_store::open(path, &error);
  ASSERT_NE(store, nullptr) << static_cast<int>(error);
  EXPECT_EQ(store->version(), records_store::current_version());
  expect_totals_add_up_the_rows(*store);
  EXPECT_EQ(one_number(*store, "SELECT count(*) FROM run_kana WHERE keys IS NULL"),
            one_number(*store, "SELECT count(*) FROM run_kana"));
  const std::uint16_t u = 0x82A4, shi = 0x82B5;  // う し
  std::vector<weighed_key> before = read_weighed_kana(*store, KEY_SET_ROMAJI);
  ASSERT_EQ(before.size(), 4u);
  for (const weighed_key& k : before) {
    EXPECT_GT(k.right, 0);
    EXPECT_EQ(k.keys, 0);
    EXPECT_EQ(k.ms, 0);
  }
  EXPECT_EQ(weakest_kana(*store, KEY_SET_ROMAJI, 1), std::vector<int>{shi});

  auto run = std::make_unique<run_record>();
  run->started = 1700200000;
  run->kind = RUN_JAPANESE;
  run->step = JAPANESE_STEP;
  run->key_set = KEY_SET_ROMAJI;
  run->ended = RUN_TYPED;
  run->kana_count = 1;
  run->per_kana[0] = run_kana_stat{u, 30, 0, 30, 9000, 30};
  ASSERT_TRUE(store->write(*run, nullptr));
  std::vector<std::int64_t> keys;
  store->for_each_run(true, [&](const run_record& r) {
    for (int i = 0; i < r.kana_count; ++i) keys.push_back(r.per_kana[i].keys);
    return true;
  });
  EXPECT_EQ(keys, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 30}));
  std::vector<kana_total> totals = read_kana_totals(*store, KEY_SET_ROMAJI);
  auto of_u = std::find_if(totals.begin(), totals.end(), [&](const kana_total& k) { return k.kana == u; });
  ASSERT_NE(of_u, totals.end());
  EXPECT_EQ(kana_numbers(*of_u), (std::vector<std::int64_t>{u, 60, 2, 60, 69000, 30, 9000}));
  std::vector<weighed_key> now = read_weighed_kana(*store, KEY_SET_ROMAJI);
  auto weighed_u = std::find_if(now.begin(), now.end(), [&](const weighed_key& k) { return k.key == u; });
  ASSERT_NE(weighed_u, now.end());
  EXPECT_DOUBLE_EQ(weighed_u->keys, 30);
  EXPECT_DOUBLE_EQ(weighed_u->ms, 9000) << "the time of before stays out";
}

// The version 6 fixture, brought up to date: the best kana a minute of each
// input method and the kana of its last runs are those of its own runs
// only, as they were, and a run written now is among them.
TEST_F(statistics, a_version_6_database_keeps_the_best_kana_speed_and_the_kana_of_each_input_method) {
  std::string path = dir_.file("records.sqlite3");
  ASSERT_TRUE(load_sql(path, read_file(fixture(6))));
  store_error error = store_error::none;
  auto store = records_store::open(path, &error);
  ASSERT_NE(store, nullptr) << static_cast<int>(error);
  EXPECT_EQ(store->version(), records_store::current_version());
  expect_totals_add_up_the_rows(*store);
  const run_selection romaji(JAPANESE_STEP, KEY_SET_ROMAJI), kana(JAPANESE_STEP, KEY_SET_KANA);
  EXPECT_EQ(read_step_summary(*store, romaji).best_kana_speed, 90);
  EXPECT_EQ(read_step_summary(*store, kana).best_kana_speed, 75);
  EXPECT_EQ(read_step_summary(*store, JAPANESE_STEP).best_kana_speed, 90);
  EXPECT_EQ(read_step_summary(*store, ALL_STEPS).best_kana_speed, 90);
  EXPECT_EQ(read_step_summary(*store, 1).best_kana_speed, 0) << "a drill counts no kana";

  // By kana input: runs 6, 4 (left, no kana) and 3, the newest first, each
  // weighing 2^(-age / 100); ち of runs 3 and 6, し and ょ once each, none of
  // the romaji runs' う and か.
  const std::uint16_t chi = 0x82BF, shi = 0x82B5, small_yo = 0x82E5;  // ち し ょ
  std::vector<weighed_key> weighed = read_weighed_kana(*store, KEY_SET_KANA);
  std::vector<int> keys;
  for (const weighed_key& k : weighed) keys.push_back(k.key);
  EXPECT_EQ(keys, (std::vector<int>{shi, chi, small_yo}));
  auto of_chi =
      std::find_if(weighed.begin(), weighed.end(), [&](const weighed_key& k) { return k.key == chi; });
  ASSERT_NE(of_chi, weighed.end());
  EXPECT_EQ(of_chi->presses, 50);
  EXPECT_DOUBLE_EQ(of_chi->missed, 1 + 4 * std::exp2(-2.0 / 100));
  EXPECT_DOUBLE_EQ(of_chi->ms, 8000) << "run 3 counted no keys";
  EXPECT_EQ(weakest_kana(*store, KEY_SET_KANA), std::vector<int>{chi}) << "し and ょ are typed too little";

  auto r = std::make_unique<run_record>();
  ASSERT_TRUE(store->write(*japanese_run(r.get(), 1700400000, KEY_SET_KANA, 130, 80), nullptr));
  EXPECT_EQ(read_step_summary(*store, kana).best_kana_speed, 80);
  EXPECT_EQ(read_step_summary(*store, romaji).best_kana_speed, 90);
}

}  // namespace

namespace {

// The file is outside input: rows edited by hand with numbers no run can
// have give figures in their ranges, never an overflow, in the result
// line, the export and the statistics alike.
TEST_F(statistics, numbers_no_run_can_have_are_kept_in_range_wherever_they_are_read) {
  std::string path = dir_.file("records.sqlite3");
  {
    auto store = records_store::open(path, nullptr);
    ASSERT_NE(store, nullptr);
    history_plan plan;
    plan.runs = 30;
    plan.days = 3;
    ASSERT_TRUE(write_history(*store, plan));
    const char* crafted =
        "UPDATE runs SET speed = 9223372036854775807, duration_ms = -7, keys = 2147483647, misses = -9 "
        "WHERE id = 1;"
        "UPDATE runs SET kana_per_minute = 9223372036854775807 WHERE kind = 'japanese';"
        "UPDATE runs SET kana_per_minute = 2147483648 WHERE kind <> 'japanese';"
        "UPDATE runs SET keys = -5, misses = 2147483647, speed = -3, ended = 'typed', kind = 'timed' "
        "WHERE id = (SELECT max(id) FROM runs);"
        "UPDATE run_keys SET presses = -3, misses = 9223372036854775807, timed = 99999999999;"
        "INSERT INTO run_keys VALUES (1, 4000, 1, 1, 1, 1);"
        "UPDATE key_totals SET presses = -3, misses = 9223372036854775807;"
        "UPDATE day_totals SET finished_keys = 9223372036854775807, finished_misses = -1, "
        "  finished_ms = 3, runs = -4;";
    ASSERT_EQ(sqlite3_exec(store->handle(), crafted, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  auto store = records_store::open(path, nullptr);
  ASSERT_NE(store, nullptr);

  auto last = std::make_unique<run_record>();
  ASSERT_TRUE(store->last_ended_run(last.get()));
  std::string line = zv_sjis::sjis_to_utf8(result_line(last.get()));
  EXPECT_NE(line.find(" ― 0打 ミス0回 0打/分 "), std::string::npos) << line;

  int runs = 0;
  EXPECT_TRUE(store->for_each_run(true, [&](const run_record& r) {
    EXPECT_GE(r.keys, 0);
    EXPECT_GE(r.misses, 0);
    EXPECT_LE(r.misses, r.keys);
    EXPECT_GE(r.speed, 0);
    EXPECT_GE(r.duration_ms, 0);
    // Only the Japanese course counts kana; the largest a field holds for it.
    EXPECT_EQ(r.kana_per_minute, r.kind == RUN_JAPANESE ? INT_MAX : NO_KANA_SPEED);
    for (int k = 0; k < r.key_count; ++k) {
      EXPECT_LE(r.per_key[k].timed, r.per_key[k].presses);
      EXPECT_LT(r.per_key[k].vk, 256);
    }
    runs += 1;
    return true;
  }));
  EXPECT_EQ(runs, 30);
  ASSERT_EQ(export_records_csv(path, dir_.file("out.csv")).runs, 30);
  EXPECT_NE(read_file(dir_.file("out.csv")).find(",2147483647,0,0,2147483647,"), std::string::npos)
      << "the first row: its keys, no misses, no time, and the largest speed a run holds";

  for (int step : {ALL_STEPS, 1, 5}) {
    SCOPED_TRACE(step);
    step_summary s = read_step_summary(*store, step);
    for (int figure : {s.best_speed, s.recent_speed}) EXPECT_GE(figure, 0);
    for (int figure : {s.best_accuracy, s.recent_accuracy}) {
      EXPECT_GE(figure, 0);
      EXPECT_LE(figure, 1000);
    }
    for (const auto& points : {read_run_progress(*store, step, 200), read_day_progress(*store, step)}) {
      for (const progress_point& p : points) {
        EXPECT_GE(p.speed, 0);
        EXPECT_GE(p.accuracy, 0);
        EXPECT_LE(p.accuracy, 1000);
      }
    }
    for (const key_total& k : read_key_totals(*store, step)) {
      EXPECT_GE(k.presses, 0);
      EXPECT_LE(k.misses, 1000000000000);
    }
  }
  EXPECT_GE(read_summary(*store, 0).runs, 0);
}

}  // namespace
