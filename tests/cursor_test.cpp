// Walking a practice string: the expected key, misses charged to it, and the
// pass limit of 4 misses in 30 keys.
#include "practice/cursor.h"

#include <gtest/gtest.h>

#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "practice/generator.h"

namespace {

class cursor : public testing::Test {
 protected:
  void SetUp() override {
    platform_test::reset();
    for (int& m : miss_counts) m = 0;
    set_key_count(11);
    practice_key_set = KEYSET_ALL_KEYS;
    platform_test::set_clock(1'700'000'123L);
    pr_string(false);
  }
};

TEST_F(cursor, walks_the_string_and_ends_with_zero) {
  EXPECT_EQ(practice_cursor, 0);
  EXPECT_EQ(current_key(), practice_vk(practice_string[0]));
  for (int i = 1; i < PRACTICE_LENGTH; ++i) {
    ASSERT_EQ(advance_key(), practice_vk(practice_string[i])) << "at " << i;
    EXPECT_EQ(current_key(), practice_vk(practice_string[i]));
  }
  EXPECT_EQ(advance_key(), 0);
  EXPECT_EQ(practice_cursor, 30);
  EXPECT_TRUE(is_passed());
}

TEST_F(cursor, passes_with_four_misses_and_fails_with_five) {
  for (int misses = 0; misses <= 6; ++misses) {
    pr_string(false);
    for (int i = 0; i < PRACTICE_LENGTH; ++i) {
      if (i < misses) count_miss();
      advance_key();
    }
    EXPECT_EQ(is_passed(), misses <= 4) << misses << " misses";
  }
}

TEST_F(cursor, miss_is_charged_to_the_expected_key_and_counts_stay_put) {
  practice_cursor = 4;
  int expected = practice_string[4];
  EXPECT_EQ(count_miss(), 1);
  EXPECT_EQ(count_miss(), 2);
  EXPECT_EQ(count_miss(), 3);
  EXPECT_EQ(miss_counts[expected], 3);
  EXPECT_EQ(practice_cursor, 4);
  EXPECT_EQ(current_key(), practice_vk(expected));
}

TEST_F(cursor, totals_cover_only_the_lessons_keys) {
  miss_counts[20] = 7;  // left over from a lesson with more keys
  miss_counts[11] = 2;
  EXPECT_EQ(count_miss(), 3);
  practice_cursor = 30;
  EXPECT_TRUE(is_passed());
  set_key_count(23);
  EXPECT_EQ(miss_total(), 10);
  EXPECT_FALSE(is_passed());
}

// The lessons stop asking once the run is complete; if one did, nothing may
// be read or charged past the string.
TEST_F(cursor, finished_run_expects_nothing_and_charges_nothing) {
  for (int i = 0; i < PRACTICE_LENGTH; ++i) advance_key();
  EXPECT_EQ(current_key(), 0);
  EXPECT_EQ(count_miss(), 0);
  EXPECT_EQ(advance_key(), 0);
  EXPECT_EQ(current_key(), 0);
}

}  // namespace
