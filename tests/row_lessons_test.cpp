// The upper-row, lower-row and number lessons (steps 2, 3 and 4) on their
// shared machine: its tables, every phase's Next and Previous, the places
// where the three lessons differ, random walks through the whole course that
// check what must always hold, and the course from step 1 to the unlocking of
// step 5, in-process and through the scripted runner.
#include "lessons/row_lessons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>

#include "host/host.h"
#include "lessons/drill_phases.h"
#include "lessons/home_row.h"
#include "lessons/row_lesson.h"
#include "practice/timer.h"
#include "support/lesson_driver.h"
#include "support/replay.h"

namespace {

using lesson_test::lesson_driver;
using lesson_test::made;

// ---- the tables ----

TEST(row_lesson_tables, phases_lead_only_to_phases_or_out_and_practice_phases_fail_to_their_message) {
  for (int phase = 0; phase < ROW_PHASE_COUNT; ++phase) {
    for (int to : {next_table[phase], prev_table[phase]}) {
      EXPECT_TRUE(to >= 0 && to <= LEFT_TO_NEXT) << phase;
    }
    const row_phase& kind = row_phases[phase];
    bool practice = is_row_practice(phase);
    // Exactly the practice phases can fail, each to a message of its own.
    EXPECT_EQ(kind.failed != NO_PHASE, practice) << phase;
    if (practice) {
      EXPECT_EQ(row_phases[kind.failed].prompt, PROMPT_NONE) << phase;
      // Space in a failure message repeats the failed phase.
      EXPECT_EQ(next_table[kind.failed], phase) << phase;
    }
  }
  // Leaving the lesson happens only at its two ends.
  for (int phase = 0; phase < ROW_PHASE_COUNT; ++phase) {
    EXPECT_EQ(next_table[phase] == LEFT_TO_NEXT, phase == TIMED_PHASE);
    EXPECT_EQ(prev_table[phase] == LEFT_TO_PREVIOUS, phase == 0);
  }
}

// Each drill practises more keys than the one before it, never more than
// there are practice keys.
TEST(row_lesson_tables, each_step_practises_more_keys_than_the_one_before) {
  std::size_t before = 0;
  for (const course_step& row : course_table()) {
    if (!row.in_course || row.plan == nullptr) continue;
    EXPECT_GT(row.plan->keys.size(), before) << row.id;
    before = row.plan->keys.size();
    for (int key : row.plan->keys) EXPECT_LT(key, PRACTICE_KEY_COUNT) << row.id;
  }
  EXPECT_EQ(before, static_cast<std::size_t>(PRACTICE_KEY_COUNT)) << "the number drill covers every key";
}

TEST(row_lesson_tables, each_lesson_reads_its_own_entries_of_the_step_tables_and_has_its_texts) {
  const row_lesson* lessons[] = {&upper_row_lesson, &lower_row_lesson, &number_lesson};
  for (const row_lesson* lesson : lessons) {
    EXPECT_EQ(&state_of(*lesson), &row_lessons[lesson->step - 2]);
    for (int phase = 0; phase < ROW_PHASE_COUNT; ++phase) {
      const char* text = row_message(*lesson, phase);
      ASSERT_NE(text, nullptr) << lesson->step << " " << phase;
      int breaks = 0;
      for (const char* p = text; *p; ++p) breaks += *p == '\n';
      EXPECT_LE(breaks, 6) << "the message block holds at most seven lines";
    }
    // Only the timed drill shows no text of its own.
    EXPECT_STREQ(row_message(*lesson, TIMED_PHASE), "");
  }
  EXPECT_STRNE(row_message(lower_row_lesson, 9), row_message(upper_row_lesson, 9));
  EXPECT_STRNE(row_message(lower_row_lesson, 9), row_message(number_lesson, 9));
}

// ---- Next, Previous and Space in every phase ----

// Where a lesson's steps lead when left: its previous step's last part, the
// next step's beginning.
std::string away(int step, const std::string& to) {
  if (to == "prev") return step == 2 ? "1:run 1" : std::to_string(step - 1) + ":phase 10";
  if (to == "next") return step == 4 ? "5:game" : std::to_string(step + 1) + ":phase 0";
  return std::to_string(step) + ":phase " + to;
}

struct row_case {
  const char* what;
  std::string actions;
  std::string where;  // "7", "prev", "next"
  // What the last action did to the practice string, per lesson (upper,
  // lower, numbers); nullopt: not checked.
  std::array<std::optional<made>, 3> string = {};
  int unlocked = 0;  // 0: the lesson's own step, so that the next is locked
  int seconds = -1;
  int unlocked_after = -1;  // relative: 1 means the lesson's step + 1
};

void play_row_case(const row_case& c, int step) {
  SCOPED_TRACE("step " + std::to_string(step) + ", " + c.what + ": " + c.actions);
  lesson_driver d(c.unlocked == 0 ? step : step + c.unlocked, step);
  d.play(c.actions);
  EXPECT_EQ(lesson_driver::where(), away(step, c.where));
  if (const auto& expected = c.string[step - 2]) {
    EXPECT_STREQ(lesson_test::name_of(d.last_string()), lesson_test::name_of(*expected));
  }
  if (c.seconds >= 0) {
    EXPECT_EQ(remaining_seconds, c.seconds);
  }
  if (c.unlocked_after >= 0) {
    EXPECT_EQ(unlocked_step, step + c.unlocked_after);
  }
}

void play_row_cases(const row_case* cases, std::size_t n) {
  for (int step = 2; step <= 4; ++step) {
    for (std::size_t i = 0; i < n; ++i) play_row_case(cases[i], step);
  }
}

constexpr made K = made::kept, PL = made::plain, W = made::weighted;
constexpr std::array<std::optional<made>, 3> all(made m) {
  return {m, m, m};
}

TEST(row_lessons, next_and_previous_in_every_phase) {
  auto at = [](int phase, const char* event) { return lesson_test::row_phase_paths[phase] + " " + event; };
  const row_case cases[] = {
      {"0 Next", at(0, "N"), "1", all(PL)},
      {"0 Previous", at(0, "P"), "prev"},
      {"1 Next", at(1, "N"), "3", all(K)},
      {"1 Previous", at(1, "P"), "0", all(K)},
      {"2 Next", at(2, "N"), "1", all(W)},
      {"2 Previous", at(2, "P"), "1", all(W)},
      {"3 Next", at(3, "N"), "4", all(PL)},
      {"3 Previous", at(3, "P"), "1", all(PL)},
      {"4 Next", at(4, "N"), "6", all(K)},
      {"4 Previous", at(4, "P"), "3", all(K)},
      {"5 Next", at(5, "N"), "4", all(W)},
      {"5 Previous", at(5, "P"), "4", all(W)},
      {"6 Next", at(6, "N"), "7", all(PL)},
      {"6 Previous brings the labels back", at(6, "P"), "4", all(PL)},
      {"7 Next", at(7, "N"), "9", all(K)},
      {"7 Previous", at(7, "P"), "6", all(K)},
      {"8 Next", at(8, "N"), "7", all(W)},
      {"8 Previous", at(8, "P"), "7", all(W)},
      {"9 Next starts the countdown", at(9, "N"), "10", all(PL), 0, 30},
      {"9 Previous", at(9, "P"), "7", all(PL)},
      {"10 Next, nothing passed, next step locked: the drill restarts", at(10, "tick4 N"), "10", all(PL), 0,
       30},
      {"10 Previous stops the countdown", at(10, "tick4 P"), "9", all(K)},
      {"11 Next", at(11, "N"), "10", all(PL), 0, 30},
      {"11 Previous", at(11, "P"), "10", all(PL), 0, 30},
      {"12 Next", at(12, "N"), "10", all(W), 0, 30},
      {"12 Previous", at(12, "P"), "10", all(W), 0, 30},
  };
  play_row_cases(cases, std::size(cases));
}

TEST(row_lessons, space_in_every_message_phase_goes_where_next_goes) {
  const int message_phases[] = {0, 2, 3, 5, 6, 8, 9, 11, 12};
  const char* expected[ROW_PHASE_COUNT] = {"1", "", "1", "4", "", "4", "7", "", "7", "10", "", "10", "10"};
  for (int step = 2; step <= 4; ++step) {
    for (int phase : message_phases) {
      row_case c{"Space", lesson_test::row_phase_paths[phase] + " S", expected[phase]};
      play_row_case(c, step);
    }
  }
}

// ---- the course through the lessons ----

TEST(row_lessons, stages_pass_with_four_misses_and_fail_with_five) {
  const row_case cases[] = {
      {"stage 1 with 4 misses", "S run4", "3"},
      {"stage 1 with 5 misses", "S run5", "2"},
      {"stage 2 with 4 misses", "S N N run4", "6"},
      {"stage 2 with 5 misses, retried weighted", "S N N run5 S", "4", all(W)},
      {"stage 3 with 4 misses", "S N N N N run4", "9"},
      {"stage 3 with 5 misses", "S N N N N run5", "8"},
      {"the timed drill with 5 misses, retried weighted", "S N N N N N N run5 S", "10", all(W), 0, 30},
      {"the timed drill passed unlocks the next step", "S N N N N N N tick12 run4", "next", {}, 0, -1, 1},
      {"one stage passed, then Next to the end completes", "S run0 N N N N N N", "next", {}, 0, -1, 1},
      {"without a pass Next moves on to an open step", "S N N N N N N N", "next", {}, 1, -1, 1},
  };
  play_row_cases(cases, std::size(cases));
}

TEST(row_lessons, time_running_out_and_the_differences_between_the_lessons) {
  const row_case cases[] = {
      {"time runs out", "S N N N N N N tick29", "10", {}, 0, 1},
      {"time runs out", "S N N N N N N tick30", "11"},
      {"the retry after the time ran out", "S N N N N N N miss2 tick30 S", "10", {W, PL, PL}, 0, 30},
      {"with no misses it is plain everywhere", "S N N N N N N tick30 S", "10", all(PL), 0, 30},
      {"a key-set change restarts the timed drill", "S N N N N N N tick9 keyset", "10", all(PL), 0, 30},
      {"a key-set change in a practice phase", "S N N type3 keyset", "4", all(PL)},
      {"a key-set change in a failure message", "S N N run5 keyset", "5", {PL, K, K}},
      {"and the retry after it", "S N N run5 keyset S", "4", {PL, W, W}},
  };
  play_row_cases(cases, std::size(cases));
}

TEST(row_lessons, the_number_lesson_with_letters_and_digits_draws_only_those) {
  lesson_driver d(4, 4, KEYSET_LETTERS_DIGITS);
  for (const char* actions : {"S", "run5 S", "N N N N N"}) {
    d.play(actions);
    for (int entry : lesson_test::current_string()) EXPECT_FALSE(is_excluded_key(entry)) << actions;
  }
}

// ---- random walks ----

// Long runs of actions in random order through steps 1 to 4: after each one
// the driver checks that the countdown runs exactly in a timed phase, that a
// practice phase has a key to type and that labels and key ranges fit the
// phase.
TEST(row_lessons, random_walks_keep_timer_cursor_and_labels_in_step_with_the_phase) {
  // clang-format off
  const char* actions[] = {"S", "S", "N", "N", "P", "P", "type1", "type7", "miss1", "miss3", "tick1", "tick9",
                           "tick30", "keyset", "run0", "run5", "resize"};
  // clang-format on
  for (int seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The first walk starts with the course locked after step 1.
    lesson_driver d(seed == 1 ? 1 : 4, seed);
    for (int i = 0; i < 300 && !testing::Test::HasFailure(); ++i) {
      // Now and then, and whenever the walk has left the drills, a step
      // chosen from the menu (which stops a running countdown).
      if (random() % 40 == 0 || current_step < 1 || current_step > 4) {
        d.act("menu" + std::to_string(1 + random() % std::max(1, std::min(4, unlocked_step))));
      }
      d.act(actions[random() % std::size(actions)]);
    }
  }
}

// ---- the whole course ----

TEST(row_lessons, a_course_typed_correctly_unlocks_each_step_in_turn) {
  lesson_driver d(1, 1);
  const std::string home = "S run0 S run0 S run0 S run0";
  const std::string row = "S run0 S run0 S run0 S run0";
  d.play(home);
  for (int step = 2; step <= 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(current_step, step);
    EXPECT_EQ(unlocked_step, step);
    EXPECT_NE(read_file(d.dir.file("ZORVAN.INI")).find("Step=" + std::to_string(step)), std::string::npos);
    if (step < 5) d.play(row);
  }
}

// The same course through the scripted runner. With the clock fixed every
// string is the plain string of the lesson's key range, which the test makes
// the same way to know what to type.
std::string type_plain_string(int range, long clock) {
  platform_test::set_clock(clock);
  practice_key_set = KEYSET_ALL_KEYS;
  set_key_count(range);
  pr_string(false);
  std::string lines;
  for (int entry : lesson_test::current_string()) lines += "key " + std::to_string(practice_vk(entry)) + "\n";
  return lines;
}

TEST(row_lessons, the_scripted_runner_plays_the_course_from_step_1_to_the_game) {
  const long clock = 1234567;
  std::string script = "clock " + std::to_string(clock) + "\nmenu 1\nkey 32\n";
  const std::string home = type_plain_string(11, clock);
  script += home + "key 32\n" + home + "key 32\n" + home + "key 32\n" + home + "state\n";
  for (int range : {23, 33, 47}) {
    const std::string keys = type_plain_string(range, clock);
    for (int stage = 0; stage < 4; ++stage) script += "key 32\n" + keys;
    script += "state\n";
  }
  replay_options options;
  options.ini = "[nobody]\nStep=1\nSymbol=on\n";
  replay_result r = run_replay(script, options);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(states[i]["current_step"].as_int(), i + 2);
    EXPECT_EQ(states[i]["unlocked_step"].as_int(), i + 2);
  }
  EXPECT_TRUE(states[3]["lesson_passed"]["4"].as_bool());
  EXPECT_EQ(states[3]["lesson_phase"]["4"].as_int(), LEFT_TO_NEXT);
  EXPECT_NE(r.ini().find("Step=5"), std::string::npos);
}

}  // namespace
