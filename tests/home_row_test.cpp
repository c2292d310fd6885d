// The home-row lesson (step 1): its tables, and whole scenarios played
// through the window as a person would, from the introduction through the
// three drill stages and the timed run to the unlocking of step 2.
#include "lessons/home_row.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "keyboard/render.h"
#include "lessons/drill_phases.h"
#include "lessons/lessons.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/timer.h"
#include "screen/metrics.h"
#include "support/lesson_driver.h"
#include "window/menu.h"

namespace {

using lesson_test::lesson_driver;
using lesson_test::made;

// ---- the tables ----

TEST(home_row_tables, transitions_are_indexed_by_phase_and_lead_to_drill_phases_or_out) {
  // The row number doubles as the phase number, so a row put in or moved out of order would make a
  // lookup by index return another phase's targets. Each target must be NO_TRANSITION or lie
  // between 0 and HOME_LEFT_FORWARDS, the highest value accepted.
  for (int phase = 0; phase < HOME_DRILL_PHASES; ++phase) {
    const home_transition& row = home_transitions[phase];
    EXPECT_EQ(row.phase, phase);
    for (int to : {row.passed, row.failed, row.prev, row.next}) {
      EXPECT_TRUE(to == NO_TRANSITION || (to >= 0 && to <= HOME_LEFT_FORWARDS)) << phase;
    }
    // Failure is raised only at the end of a practice run.
    EXPECT_EQ(row.failed != NO_TRANSITION, is_home_drill_practice(phase)) << phase;
  }
}

TEST(home_row_tables, every_way_into_a_phase_has_exactly_one_entry_row_that_agrees_with_the_transitions) {
  // Holds the (event, from) pairs of the entry rows. The first loop uses it to catch duplicates,
  // since insert() reports false for a pair already there, and the second to look up each
  // transition.
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < home_entry_count; ++i) {
    const home_entry& e = home_entries[i];
    EXPECT_TRUE(seen.insert({e.event, e.from}).second) << "row " << i << " repeats an event and phase";
    // Rows that hold for any phase have no transition to compare with: EV_START must lead to phase
    // 0 and EV_START_LAST to phase 6, stage 3's practice. Another event gets -2, which is no phase
    // number.
    int expected = e.event == EV_START ? 0 : e.event == EV_START_LAST ? 6 : -2;
    if (e.from != HOME_ANY_PHASE) {
      const home_transition& row = home_transitions[e.from];
      // A row for one definite phase takes its target from that phase's transitions instead. An
      // event that is none of the three named here is compared with the Next column.
      expected = e.event == EV_PASSED   ? row.passed
                 : e.event == EV_FAILED ? row.failed
                 : e.event == EV_PREV   ? row.prev
                                        : row.next;
    }
    EXPECT_EQ(e.to, expected) << "row " << i;
    // The two bits ask for opposite kinds of string, so a row may carry one of them or neither,
    // but not both.
    EXPECT_FALSE((e.extras & EXTRA_PLAIN) && (e.extras & EXTRA_ADAPTIVE)) << "row " << i;
  }
  // The other direction: the loop above would not notice a transition without any entry row.
  // Together with the duplicate check this gives exactly one row for each.
  for (const home_transition& row : home_transitions) {
    for (int event : {EV_PASSED, EV_FAILED, EV_PREV, EV_NEXT}) {
      int to = event == EV_PASSED   ? row.passed
               : event == EV_FAILED ? row.failed
               : event == EV_PREV   ? row.prev
                                    : row.next;
      if (to != NO_TRANSITION) {
        EXPECT_TRUE(seen.count({event, row.phase})) << row.phase << " " << event;
      }
    }
  }
}

// Counts the breaks, not the lines: text after the last break adds one more line, so the limit of
// 6 used below allows 7 lines. An empty text gives 0; the pointer must not be null.
int line_breaks(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p) n += *p == '\n';
  return n;
}

TEST(home_row_tables, drill_messages_fit_the_message_block_and_the_retry_phases_share_one) {
  for (int phase = 0; phase < HOME_DRILL_PHASES; ++phase) {
    EXPECT_LE(line_breaks(home_drill_message(phase)), 6) << phase;
  }
  // Phases 1, 4 and 7 are where stages 1, 2 and 3 land after a failure. The texts are compared by
  // content, so separate copies with the same wording would pass too.
  EXPECT_STREQ(home_drill_message(1), home_drill_message(4));
  EXPECT_STREQ(home_drill_message(1), home_drill_message(7));
  // One past phases 0 to 7, the message has to be an empty string and not a null pointer, which
  // would not compare equal to "".
  EXPECT_STREQ(home_drill_message(8), "");
}

// ---- scenarios ----

// Short names for the ways to each place of the lesson
// (lesson_test::home_drill_paths and home_run_paths).
const std::string &D0 = lesson_test::home_drill_paths[0], &D1 = lesson_test::home_drill_paths[1],
                  &D2 = lesson_test::home_drill_paths[2], &D3 = lesson_test::home_drill_paths[3],
                  &D4 = lesson_test::home_drill_paths[4], &D5 = lesson_test::home_drill_paths[5],
                  &D6 = lesson_test::home_drill_paths[6], &D7 = lesson_test::home_drill_paths[7];
// The cases build their action strings by appending to these paths, and the appended part begins
// with a space to keep the actions apart, as in " tick3 P".
const std::string &R0 = lesson_test::home_run_paths[0], &R1 = lesson_test::home_run_paths[1],
                  &R2 = lesson_test::home_run_paths[2];

// One scenario and what must hold after its last action. The defaults mean "not checked", except
// for `unlocked`. Rows are filled by position, so a later field needs the earlier ones written
// out: `made::plain, 0, 1, -1, 30` asks for no labels, starts with step 1 unlocked, leaves
// timed_out unchecked and expects 30 seconds.
struct home_case {
  const char* what;
  std::string actions;
  std::string where;
  std::optional<made> string = std::nullopt;  // what the last action did to the string
  // Here 0 is a real expectation, no labelled row at all; only a negative value skips the check.
  int labels = -1;                            // row mask of the labelled rows
  // The highest open step before the scenario starts: 1 keeps step 2 locked, 2 lets Next leave the
  // timed run for it.
  int unlocked = 1;
  // Three states: 1 expects the run to have ended by the clock, 0 expects that it did not, -1
  // leaves it unchecked.
  int timed_out = -1;
  int seconds = -1;
  int unlocked_after = -1;
};

// Plays one row with a driver of its own, so rows do not depend on what an earlier one left
// behind, then checks the fields that are set. The trace puts the row's title and actions into
// each failure message.
void play_case(const home_case& c, int step = 1) {
  SCOPED_TRACE(std::string(c.what) + ": " + c.actions);
  lesson_driver d(c.unlocked, step);
  d.play(c.actions);
  EXPECT_EQ(lesson_driver::where(), c.where);
  // The names are compared instead of the enum values, so that a failure prints words.
  if (c.string) {
    EXPECT_STREQ(lesson_test::name_of(d.last_string()), lesson_test::name_of(*c.string));
  }
  if (c.labels >= 0) {
    EXPECT_EQ(lesson_test::labelled_rows(), c.labels);
  }
  if (c.timed_out >= 0) {
    EXPECT_EQ(run_timed_out, c.timed_out == 1);
  }
  if (c.seconds >= 0) {
    EXPECT_EQ(remaining_seconds, c.seconds);
  }
  if (c.unlocked_after >= 0) {
    EXPECT_EQ(unlocked_step, c.unlocked_after);
  }
}

TEST(home_row, drill_stages_pass_with_four_misses_and_fail_with_five) {
  // The phases come in threes: phase / 3 + 1 is the stage, and the remainder is 0 for practice, 1
  // for the failure message and 2 for the pass message. Phase 4 is thus stage 2's failure. Stage 3
  // has no pass message, as passing it leads to the timed run, and it can fail in two ways: at the
  // end into phase 7, or on the seventh miss straight into phase 4.
  const home_case cases[] = {
      {"Space starts stage 1", "S", "1:drill 0", made::plain, ROW_HOME},
      {"4 misses pass stage 1", D0 + " run4", "1:drill 2"},
      {"5 misses fail stage 1", D0 + " run5", "1:drill 1"},
      {"the retry is weighted by the misses", D1 + " S", "1:drill 0", made::weighted, ROW_HOME},
      {"stage 1 passed, Space starts stage 2 afresh", D0 + " run0 S", "1:drill 3", made::plain, ROW_HOME},
      {"4 misses pass stage 2, labels go", D3 + " run4", "1:drill 5", std::nullopt, 0},
      {"5 misses fail stage 2", D3 + " run5", "1:drill 4", std::nullopt, ROW_HOME},
      {"stage 2 retry is weighted", D4 + " S", "1:drill 3", made::weighted, ROW_HOME},
      {"stage 3 starts without labels", D3 + " run0 S", "1:drill 6", made::plain, 0},
      {"6 misses by the end fail stage 3", D6 + " run6", "1:drill 7", std::nullopt, 0},
      {"stage 3 retry is weighted", D6 + " run6 S", "1:drill 6", made::weighted, 0},
      {"the seventh miss goes straight to stage 2's retry", D6 + " miss7", "1:drill 4", std::nullopt,
       ROW_HOME},
      {"six misses are not yet too many", D6 + " miss6", "1:drill 6", made::kept, 0},
      {"and Space there retries stage 2 weighted", D6 + " miss7 S", "1:drill 3", made::weighted, ROW_HOME},
      {"stage 3 passed shows the timed run's introduction", D6 + " run4", "1:run 0"},
      {"a full drill typed correctly", "S run0 S run0 S run0 S", "1:run 1", made::plain, 0},
  };
  for (const home_case& c : cases) play_case(c);
}

TEST(home_row, next_and_previous_in_every_place_of_the_lesson) {
  // Moving to a message phase keeps the string, while moving to a practice phase makes a plain
  // one. Phase 5 can be reached with the labels still on (Next from 3 or 4) or already off (stage
  // 2 passed), so Space must switch them off in the first case, and Previous must bring them back
  // in the second, which is why that row uses `run0`.
  const home_case cases[] = {
      {"intro Next", "N", "1:drill 0", made::plain, ROW_HOME},
      {"intro Previous", "P", "0:basics"},
      {"drill 0 Next", D0 + " N", "1:drill 2", made::kept},
      {"drill 0 Previous", D0 + " P", "1:intro"},
      {"drill 1 Next", D1 + " N", "1:drill 2", made::kept},
      {"drill 1 Previous", D1 + " P", "1:drill 0", made::plain},
      {"drill 2 Next", D2 + " N", "1:drill 3", made::plain},
      {"drill 2 Previous", D2 + " P", "1:drill 0", made::plain},
      {"drill 3 Next keeps the labels", D3 + " N", "1:drill 5", made::kept, ROW_HOME},
      {"drill 3 Previous", D3 + " P", "1:drill 2", made::kept},
      {"drill 4 Next keeps the labels", D4 + " N", "1:drill 5", made::kept, ROW_HOME},
      {"drill 4 Previous", D4 + " P", "1:drill 3", made::plain, ROW_HOME},
      {"drill 5 Next", D5 + " N", "1:drill 6", made::plain, 0},
      {"drill 5 Space after Next from 3", D5 + " S", "1:drill 6", made::plain, 0},
      {"drill 5 Space after Next from 4", D4 + " N S", "1:drill 6", made::plain, 0},
      {"drill 5 Previous", D3 + " run0 P", "1:drill 3", made::plain, ROW_HOME},
      {"drill 6 Next", D6 + " N", "1:run 0"},
      {"drill 6 Previous", D6 + " P", "1:drill 5", made::kept, 0},
      {"drill 7 Next", D7 + " N", "1:run 0"},
      {"drill 7 Previous", D7 + " P", "1:drill 6", made::plain, 0},
      {"run 0 Next starts a run", R0 + " N", "1:run 1", made::plain, 0, 1, -1, 30},
      {"run 0 Previous back to stage 3", R0 + " P", "1:drill 6", made::plain, 0},
      {"run 1 Previous stops the countdown", R1 + " tick3 P", "1:run 0"},
      {"run 1 Next with step 2 locked goes on", R1 + " tick3 N", "1:run 1", made::kept, 0, 1, -1, 27},
      {"run 1 Next with step 2 open", R1 + " N", "2:phase 0", std::nullopt, 6, 2},
      {"run 2 Next with step 2 locked", R2 + " N", "1:run 2"},
      {"run 2 Next with step 2 open", R2 + " N", "2:phase 0", std::nullopt, 6, 2},
      {"run 2 Previous starts a run", R2 + " P", "1:run 1", made::plain, 0, 1, -1, 30},
  };
  for (const home_case& c : cases) play_case(c);
}

TEST(home_row, timed_run_outcomes_and_key_set_changes) {
  // The run lasts 30 ticks: after 29 one second is left, and the 30th ends it. Running out of time
  // outweighs misses, so `miss6 tick30` still counts as timed out. A key-set change after 7 ticks
  // sets the remaining 23 seconds back to 30. Unlike in the drill stages, a retry here is not
  // weighted by the misses.
  const home_case cases[] = {
      {"Space starts the countdown", R0 + " S", "1:run 1", made::plain, 0, 1, -1, 30},
      {"nothing is timed before Space", R0 + " tick5", "1:run 0"},
      {"a correct run in time unlocks step 2", R1 + " tick20 run4", "2:phase 0", std::nullopt, 6, 1, -1, -1,
       2},
      {"5 misses ask for accuracy", R1 + " run5", "1:run 2", std::nullopt, 0, 1, 0},
      {"time running out asks for speed", R1 + " tick29", "1:run 1", std::nullopt, 0, 1, -1, 1},
      {"time running out asks for speed", R1 + " tick30", "1:run 2", std::nullopt, 0, 1, 1},
      {"whatever the misses", R1 + " miss6 tick30", "1:run 2", std::nullopt, 0, 1, 1},
      {"the retry of the timed run is plain", R1 + " miss2 tick30 S", "1:run 1", made::plain, 0, 1, -1, 30},
      {"a key-set change restarts a run", R1 + " tick7 keyset", "1:run 1", made::plain, 0, 1, -1, 30},
      {"but starts nothing in the introduction", R0 + " keyset", "1:run 0", made::plain},
      {"nor in the retry screen", R2 + " keyset", "1:run 2", made::plain},
      {"in a drill phase the phase restarts", D3 + " type4 keyset", "1:drill 3", made::plain, ROW_HOME},
      {"in a failure message the retry loses its weight", D1 + " keyset S", "1:drill 0", made::plain},
  };
  for (const home_case& c : cases) play_case(c);
}

// Previous from the start of step 2 skips the timed run's introduction: the countdown is already
// going on arrival, without a Space.
TEST(home_row, arriving_backwards_from_step_2_starts_a_running_timed_run) {
  lesson_driver d(2, 2);
  d.play("P");
  EXPECT_EQ(lesson_driver::where(), "1:run 1");
  EXPECT_STREQ(lesson_test::name_of(d.last_string()), "plain");
  EXPECT_EQ(key_count, 11);
  // The full 30 seconds alone would not show that the countdown is going, so the timer is checked
  // as well.
  EXPECT_TRUE(timer_running());
  EXPECT_EQ(remaining_seconds, 30);
}

// The timed run takes its keyboard snapshot on its first paint. A key lit
// in stage 3 must not be in it, or every release of that key would bring
// the red back: not the last key of the stage, struck as the step moves on,
// nor a key still held then (rolled over the last one, or held while Next
// is chosen).
TEST(home_row, the_timed_run_keyboard_keeps_no_key_lit_in_stage_3) {
  // Press and release are separate here, so that a key can stay down while the lesson moves to its
  // next place.
  auto hold = [](int vk) {
    platform_test::key_down(vk);
    settle();
  };
  auto let_go = [](int vk) {
    platform_test::key_up(vk);
    settle();
  };
  enum way { last_key, last_key_rolled_over, key_held_over_next };
  for (way w : {last_key, last_key_rolled_over, key_held_over_next}) {
    SCOPED_TRACE(w);
    lesson_driver d(1, 1);
    d.play(D6);
    if (w == last_key) {
      d.play("run0");
    } else if (w == last_key_rolled_over) {
      // A stage's string has 30 keys, so 28 typed ones leave two: the one to be held and the last
      // one.
      d.play("type28");
      int held = current_key();
      hold(held);
      // Read again after the first press, because that press was a right key and moved the lesson
      // on to the next one.
      int last = current_key();
      // Rolling over needs two different keys; with a repeated one the second press would hit a
      // key that is already down.
      ASSERT_NE(last, held);
      hold(last);
      let_go(held);
      let_go(last);
    } else {
      // A wrong key lights up without moving the drill on, so it is still down when Next leaves
      // stage 3. Its release reaches the timed run's screen.
      int held = lesson_driver::wrong_key();
      hold(held);
      d.play("N");
      let_go(held);
    }
    ASSERT_EQ(lesson_driver::where(), "1:run 0");
    // Taken before the whole window is invalidated: this is the picture the releases left behind,
    // to be compared with one painted anew.
    std::vector<COLORREF> shown = lesson_test::keyboard_pixels();
    InvalidateRect(main_window, nullptr, TRUE);
    settle();
    EXPECT_TRUE(shown == lesson_test::keyboard_pixels()) << "the keyboard differs from a fresh paint";
  }
}

// Keys redo only what they changed: a key-up lays the hand again only over
// the keys drawn since, hiding the hand copies back only what differs from
// the keyboard snapshot. After misses (some under the hand) and right keys,
// at the pictures' own size and stretched, exact and smooth (where a hand's
// edge mixed twice would show), the window must be what a repaint of the
// whole window draws.
TEST(home_row, what_keys_redraw_in_the_guided_drill_is_what_a_whole_repaint_draws) {
  struct drill_case {
    int width, height;
    bool smooth;
  } cases[] = {{640, 480, false}, {1500, 1100, false}, {640, 480, true}, {1500, 1100, true}};
  for (const auto& [width, height, smooth] : cases) {
    SCOPED_TRACE(std::to_string(width) + (smooth ? " smooth" : " exact"));
    lesson_driver d(1, 1);
    set_smooth_drawing(smooth);
    platform_test::resize_client(width, height);
    settle();
    d.key(32);
    ASSERT_EQ(lesson_driver::where(), "1:drill 0");
    auto picture = [] {
      std::vector<COLORREF> out;
      for (int y = 0; y < client_height; ++y)
        for (int x = 0; x < client_width; ++x) out.push_back(platform_test::client_pixel(x, y));
      return out;
    };
    // Each round gives six misses and one right key, 36 misses and 6 right keys in all, so the
    // hand moves on between groups of misses.
    for (int round = 0; round < 6; ++round) {
      for (int wrong : {'Q', 'E', 'R', 'U', 'I', 'O'}) d.key(wrong);  // never in the home row
      d.key(current_key());
    }
    // Must be copied before the invalidation below, which replaces what the single keys have
    // drawn.
    std::vector<COLORREF> keyed = picture();
    HDC dc = GetDC(main_window);
    invalidate_all(dc);
    ReleaseDC(main_window, dc);
    settle();
    EXPECT_EQ(keyed, picture());
  }
}

}  // namespace
