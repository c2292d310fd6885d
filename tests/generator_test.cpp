// The practice-string generator: quotas of the plain way, the adaptive way,
// the filter and the finish, each over a table of clock seconds.
#include "practice/generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "host/settings.h"
#include "platform/testing.h"
#include "practice/cursor.h"

namespace {

constexpr int ALL_KEYS[] = {KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS};
constexpr int RANGES[] = {11, 23, 33, 47};
constexpr int SEED_COUNT = 150;

// Clock values spread over the 16 bits that seed the generator, and beyond
// them (only the low 16 bits count).
long seed_clock(int n) {
  return 1'700'000'000L + n * 7919L;
}

std::vector<int> current_string() {
  return {practice_string, practice_string + PRACTICE_LENGTH};
}

std::map<int, int> key_occurrences() {
  std::map<int, int> occurrences;
  for (int key : practice_string) occurrences[key] += 1;
  return occurrences;
}

class generator : public testing::Test {
 protected:
  void SetUp() override {
    platform_test::reset();
    saved_key_set = practice_key_set;
    for (int& m : miss_counts) m = 0;
  }
  void TearDown() override { practice_key_set = saved_key_set; }

  void start(int key_set, int range, long clock) {
    practice_key_set = key_set;
    set_key_count(range);
    platform_test::set_clock(clock);
  }

  int saved_key_set = 0;
};

TEST_F(generator, key_classes_are_the_symbols_and_the_twelve_excluded_keys) {
  std::set<int> symbols, excluded;
  for (int i = 0; i < 48; ++i) {
    if (is_symbol_key(i)) symbols.insert(i);
    if (is_excluded_key(i)) excluded.insert(i);
  }
  EXPECT_EQ(symbols, (std::set<int>{10, 11, 22, 23, 34, 45, 46, 47}));
  EXPECT_EQ(excluded, (std::set<int>{9, 10, 11, 22, 23, 31, 32, 33, 34, 45, 46, 47}));
}

// For every row: how many of its keys occur how often; the keys of the set
// outside the listed rows, and the rows' symbol keys in the letters set,
// never occur.
struct row_expectation {
  int start, size;
  std::map<int, int> keys_per_count;
};

struct quota_case {
  int key_set, range;
  std::vector<row_expectation> rows;
};

const std::vector<quota_case>& quota_cases() {
  constexpr int L = KEYSET_LETTERS_DIGITS, A = KEYSET_ALL_KEYS;
  static const std::vector<quota_case> cases = {
      {L, 11, {{0, 9, {{3, 6}, {4, 3}}}}},
      {A, 11, {{0, 12, {{2, 6}, {3, 6}}}}},
      {L, 23, {{0, 9, {{1, 8}, {2, 1}}}, {12, 10, {{2, 10}}}}},
      {A, 23, {{0, 12, {{0, 2}, {1, 10}}}, {12, 12, {{1, 4}, {2, 8}}}}},
      {L, 33, {{0, 9, {{0, 2}, {1, 7}}}, {12, 10, {{0, 2}, {1, 8}}}, {24, 7, {{2, 6}, {3, 1}}}}},
      {A, 33, {{0, 12, {{0, 5}, {1, 7}}}, {12, 12, {{0, 4}, {1, 8}}}, {24, 10, {{1, 5}, {2, 5}}}}},
      {L,
       47,
       {{0, 9, {{0, 4}, {1, 5}}},
        {12, 10, {{0, 5}, {1, 5}}},
        {24, 7, {{0, 2}, {1, 5}}},
        {35, 10, {{1, 5}, {2, 5}}}}},
      {A,
       47,
       {{0, 12, {{0, 7}, {1, 5}}},
        {12, 12, {{0, 7}, {1, 5}}},
        {24, 10, {{0, 5}, {1, 5}}},
        {35, 13, {{1, 11}, {2, 2}}}}},
  };
  return cases;
}

TEST_F(generator, plain_strings_follow_the_quota_of_every_row) {
  for (const quota_case& c : quota_cases()) {
    // Over all seeds, every key of a row takes each of the row's counts at
    // least once: the extras are not tied to particular keys.
    std::map<int, std::set<int>> counts_seen_per_key;
    for (int n = 0; n < SEED_COUNT; ++n) {
      start(c.key_set, c.range, seed_clock(n));
      pr_string(false);
      std::map<int, int> occurrences = key_occurrences();
      SCOPED_TRACE(testing::Message()
                   << "key set " << c.key_set << ", range " << c.range << ", clock " << seed_clock(n));
      int covered = 0;
      for (const row_expectation& row : c.rows) {
        std::map<int, int> keys_per_count;
        for (int k = row.start; k < row.start + row.size; ++k) {
          keys_per_count[occurrences[k]] += 1;
          counts_seen_per_key[k].insert(occurrences[k]);
          covered += occurrences[k];
        }
        EXPECT_EQ(keys_per_count, row.keys_per_count) << "row from " << row.start;
      }
      EXPECT_EQ(covered, PRACTICE_LENGTH) << "keys outside the plan's rows were drawn";
    }
    for (const row_expectation& row : c.rows)
      for (int k = row.start; k < row.start + row.size; ++k)
        EXPECT_EQ(counts_seen_per_key[k].size(), row.keys_per_count.size())
            << "key " << k << ", key set " << c.key_set << ", range " << c.range;
  }
}

// Each remaining key covers as many values of the random index as its
// quota, except that the first covers one more and the last one fewer. With
// thirty keys of quota 1 the last covers no value while others remain, so it
// is always drawn last.
TEST_F(generator, draw_favours_the_first_remaining_key_over_the_last) {
  for (int n = 0; n < SEED_COUNT; ++n) {
    platform_srand(static_cast<unsigned>(n * 331));
    int key_quota[48] = {};
    for (int k = 10; k < 40; ++k) key_quota[k] = 1;
    draw_from_quotas(key_quota);
    std::set<int> drawn(practice_string, practice_string + PRACTICE_LENGTH);
    EXPECT_EQ(drawn.size(), 30u);
    EXPECT_EQ(practice_string[29], 39) << "seed " << n * 331;
  }
}

TEST_F(generator, same_clock_gives_the_same_string_whatever_came_before) {
  for (bool adaptive : {false, true}) {
    start(KEYSET_ALL_KEYS, 33, seed_clock(3));
    miss_counts[5] = 2;
    pr_string(adaptive);
    std::vector<int> first = current_string();
    platform_rand();
    platform_rand();
    miss_counts[5] = 2;
    pr_string(adaptive);
    EXPECT_EQ(current_string(), first) << "adaptive " << adaptive;
    // Only the clock's low 16 bits seed the generator.
    platform_test::set_clock(seed_clock(3) + 65536);
    miss_counts[5] = 2;
    pr_string(adaptive);
    EXPECT_EQ(current_string(), first) << "adaptive " << adaptive;
  }
  std::set<std::vector<int>> strings;
  for (int n = 0; n < 20; ++n) {
    start(KEYSET_ALL_KEYS, 33, seed_clock(n));
    pr_string(false);
    strings.insert(current_string());
  }
  EXPECT_GT(strings.size(), 15u) << "the clock does not reach the generator";
}

TEST_F(generator, adaptive_layout_before_the_shuffle) {
  practice_key_set = KEYSET_ALL_KEYS;
  // Misses only on F: the ordered half wraps after the 12 home keys, the
  // copies of F fill the other half.
  key_count = 11;
  lay_out_adaptive(7, 3);
  EXPECT_EQ(current_string(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2,
                                                3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  3,  3, 3, 3}));
  // A 1 and Q 2 of 3: five copies of A and ten of Q leave nothing to fill.
  key_count = 47;
  miss_counts[0] = 1;
  miss_counts[12] = 2;
  lay_out_adaptive(3, 12);
  EXPECT_EQ(current_string(), (std::vector<int>{0, 1, 2, 3, 4, 5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                0, 0, 0, 0, 0, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}));
  // Shares that do not fill the half leave the rest to the most-missed key.
  for (int& m : miss_counts) m = 0;
  miss_counts[4] = 3;
  miss_counts[1] = 3;
  miss_counts[30] = 1;
  key_count = 33;
  lay_out_adaptive(7, 1);
  EXPECT_EQ(std::vector<int>(practice_string + 15, practice_string + 30),
            (std::vector<int>{1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 30, 30, 1}));
}

TEST_F(generator, most_missed_key_is_the_lowest_among_equals_within_the_range) {
  struct most_missed_case {
    std::map<int, int> misses;
    int range, expected;
  };
  const most_missed_case cases[] = {
      {{}, 11, 0},
      {{{4, 2}, {1, 2}}, 11, 1},
      {{{4, 3}, {1, 2}}, 11, 4},
      {{{4, 1}, {20, 9}}, 11, 4},
      {{{4, 1}, {20, 9}}, 23, 20},
  };
  for (const most_missed_case& c : cases) {
    for (int& m : miss_counts) m = 0;
    for (auto [key, count] : c.misses) miss_counts[key] = count;
    set_key_count(c.range);
    EXPECT_EQ(most_missed_key(), c.expected) << "range " << c.range;
  }
}

// A string the filter must mend: "_" entries, runs of equal keys and, for
// the letters set, symbol keys.
TEST_F(generator, filter_removes_underscores_doubles_and_in_the_letters_set_excluded_keys) {
  const int raw[PRACTICE_LENGTH] = {34, 34, 0, 0, 0,  9,  9,  10, 1, 1, 34, 2, 2,  2,  45,
                                    46, 3,  3, 3, 33, 33, 34, 4,  4, 5, 5,  5, 31, 34, 34};
  for (int key_set : ALL_KEYS)
    for (int n = 0; n < SEED_COUNT; ++n) {
      practice_key_set = key_set;
      platform_test::set_clock(seed_clock(n));
      std::copy(raw, raw + PRACTICE_LENGTH, practice_string);
      filter_keys();
      for (int i = 0; i < PRACTICE_LENGTH; ++i) {
        EXPECT_NE(practice_string[i], 34);
        if (i > 0) {
          EXPECT_NE(practice_string[i], practice_string[i - 1]) << "at " << i;
        }
        if (key_set == KEYSET_LETTERS_DIGITS) {
          EXPECT_FALSE(is_excluded_key(practice_string[i]));
        }
      }
    }
}

// The filter starts its own sequence from the clock: what ran before it
// does not change its result.
TEST_F(generator, filter_is_seeded_from_the_clock) {
  const int raw[PRACTICE_LENGTH] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2,
                                    3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5};
  practice_key_set = KEYSET_ALL_KEYS;
  platform_test::set_clock(seed_clock(9));
  std::copy(raw, raw + PRACTICE_LENGTH, practice_string);
  filter_keys();
  std::vector<int> first = current_string();
  for (int n = 0; n < 5; ++n) platform_rand();
  std::copy(raw, raw + PRACTICE_LENGTH, practice_string);
  filter_keys();
  EXPECT_EQ(current_string(), first);
}

// Adaptive strings over seeds, ranges, key sets and miss patterns: never
// "_", never two equal neighbours, never a symbol in the letters set; the
// finish clears the range's counters and the cursor and leaves the others.
TEST_F(generator, adaptive_strings_are_always_filtered) {
  struct miss_pattern {
    int key, count;
  };
  const std::vector<std::vector<miss_pattern>> patterns = {{{3, 1}},
                                                           {{3, 40}},
                                                           {{0, 1}, {12, 2}},
                                                           {{9, 3}, {10, 2}, {11, 5}},
                                                           {{1, 1}, {2, 1}, {5, 1}, {8, 1}},
                                                           {{33, 6}, {31, 2}},
                                                           {{47, 4}, {46, 4}, {45, 1}}};
  for (int key_set : ALL_KEYS)
    for (int range : RANGES)
      for (const auto& pattern : patterns)
        for (int n = 0; n < SEED_COUNT / 3; ++n) {
          start(key_set, range, seed_clock(n));
          for (int& m : miss_counts) m = 0;
          for (const miss_pattern& p : pattern) miss_counts[p.key] = p.count;
          bool any_in_range = false;
          for (const miss_pattern& p : pattern) any_in_range = any_in_range || p.key <= range;
          if (!any_in_range) continue;
          miss_counts[47] += range < 47 ? 9 : 0;  // outside the range: neither weighed nor cleared
          int above = miss_counts[47];
          practice_cursor = 12;
          pr_string(true);
          SCOPED_TRACE(testing::Message()
                       << "key set " << key_set << ", range " << range << ", clock " << seed_clock(n));
          for (int i = 0; i < PRACTICE_LENGTH; ++i) {
            int key = practice_string[i];
            ASSERT_TRUE(key >= 0 && key <= range) << "at " << i;
            EXPECT_NE(key, 34);
            if (i > 0) {
              EXPECT_NE(key, practice_string[i - 1]) << "at " << i;
            }
            if (key_set == KEYSET_LETTERS_DIGITS) {
              EXPECT_FALSE(is_excluded_key(key)) << "at " << i;
            }
          }
          for (int k = 0; k <= range; ++k) EXPECT_EQ(miss_counts[k], 0);
          if (range < 47) {
            EXPECT_EQ(miss_counts[47], above);
          }
          EXPECT_EQ(practice_cursor, 0);
        }
}

TEST_F(generator, misses_only_on_f_leave_at_most_fifteen_f) {
  for (int key_set : ALL_KEYS)
    for (int n = 0; n < SEED_COUNT; ++n) {
      start(key_set, 11, seed_clock(n));
      miss_counts[3] = 1 + n % 5;
      pr_string(true);
      // Sixteen F cannot stand apart in thirty places: the filter replaced some.
      EXPECT_LE(key_occurrences()[3], 15);
    }
}

TEST_F(generator, plain_strings_never_hold_the_underscore_key) {
  for (int key_set : ALL_KEYS)
    for (int range : RANGES)
      for (int n = 0; n < SEED_COUNT; ++n) {
        start(key_set, range, seed_clock(n));
        pr_string(n % 2 == 0);  // no misses: the plain way either way
        EXPECT_EQ(key_occurrences().count(34), 0u);
      }
}

TEST_F(generator, adaptive_without_misses_in_the_range_takes_the_plain_way) {
  start(KEYSET_LETTERS_DIGITS, 11, seed_clock(5));
  miss_counts[20] = 5;  // above the range: does not count
  pr_string(true);
  std::map<int, int> keys_per_count;
  for (int k = 0; k < 9; ++k) keys_per_count[key_occurrences()[k]] += 1;
  EXPECT_EQ(keys_per_count, (std::map<int, int>{{3, 6}, {4, 3}}));
  EXPECT_EQ(miss_counts[20], 5);
}

TEST_F(generator, unknown_range_reports_and_still_leaves_a_home_row_string) {
  for (int range : {0, 5, 12, 48, 100, -3}) {
    platform_test::reset();
    start(KEYSET_LETTERS_DIGITS, range, seed_clock(range + 10));
    pr_string(false);
    ASSERT_EQ(platform_test::message_boxes().size(), 1u) << "range " << range;
    EXPECT_EQ(platform_test::message_boxes()[0].text, "panic in pr_string");
    EXPECT_EQ(platform_test::message_boxes()[0].caption, "panic");
    for (int key : practice_string) EXPECT_TRUE(key >= 0 && key <= 8) << "range " << range;
    EXPECT_EQ(practice_cursor, 0);
  }
}

// Ranges the lessons never set must still end, inside the 48 counters.
TEST_F(generator, adaptive_way_ends_for_any_range) {
  for (int key_set : ALL_KEYS)
    for (int range = 0; range <= 60; ++range) {
      start(key_set, range, seed_clock(range));
      for (int& m : miss_counts) m = 0;
      miss_counts[0] = 2;
      miss_counts[range < 47 ? range : 47] += 3;
      miss_counts[34] = range >= 34 ? 9 : 0;  // "_" as the most-missed key
      pr_string(true);
      SCOPED_TRACE(testing::Message() << "key set " << key_set << ", range " << range);
      for (int i = 0; i < PRACTICE_LENGTH; ++i) {
        EXPECT_TRUE(practice_string[i] >= 0 && practice_string[i] < 48);
        EXPECT_NE(practice_string[i], 34);
        if (range == 0) continue;  // one key only: nothing to vary with
        if (i > 0) {
          EXPECT_NE(practice_string[i], practice_string[i - 1]) << "at " << i;
        }
        if (key_set == KEYSET_LETTERS_DIGITS) {
          EXPECT_FALSE(is_excluded_key(practice_string[i]));
        }
      }
    }
}

}  // namespace
