// The lesson host: which step a request leads to, which handler hears about
// it, what is unlocked and recorded, and the step menu that follows.
#include "host/host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "host/app_state.h"
#include "host/settings.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"

namespace {

// Sets the host's global step variables by hand, makes a request, then compares the returned step,
// the globals, the settings file, the menu and the events logged by the recording handlers. The
// fixture starts the program in its own temporary folder and drops the start-up events, so a test
// compares just the events it causes. The host_start_up tests do without the fixture, because they
// check the start-up events themselves or need a settings file in place before the program starts.
class host : public testing::Test {
 protected:
  void SetUp() override {
    start_program(dir.path());
    take_events();
  }
  void TearDown() override { stop_program(); }

  // The empty default makes a missing file, section or key read as "", which the case table uses
  // for "not written".
  std::string recorded_step() {
    char value[8] = "";
    GetPrivateProfileString("nobody", "Step", "", value, sizeof value, "ZORVAN.INI");
    return value;
  }
  void forget_settings_file() { std::filesystem::remove(dir.file("ZORVAN.INI")); }

  // Destroyed after TearDown, so the folder outlasts the running program.
  temp_dir dir;
};

struct navigation_case {
  const char* what;
  int current, unlocked;
  // Holds both plain functions such as next_step and lambdas that bind a step number.
  std::function<int()> request;
  int result;  // the operation's result, which is current_step afterwards
  int unlocked_after;
  const char* recorded;  // "Step" in the settings file afterwards; "" = not written
  event_list events;
};

constexpr bool null_surface = true;

TEST_F(host, navigation_moves_only_to_open_steps_and_starts_only_on_a_change) {
  // Completing step 4 with 4 unlocked goes past the furthest open step, so 5 is unlocked and
  // recorded. Completing step 1 with 3 unlocked moves to 2, which was open already, so nothing is
  // written.
  const navigation_case cases[] = {
      {"next into a locked step", 2, 2, next_step, 2, 2, "", {}},
      {"select a locked step", 2, 2, [] { return select_step(3); }, 2, 2, "", {}},
      {"select the current step restarts it",
       2,
       2,
       [] { return select_step(2); },
       2,
       2,
       "",
       {{2, EV_START, 0, null_surface}}},
      {"select an earlier step",
       4,
       4,
       [] { return select_step(1); },
       1,
       4,
       "",
       {{1, EV_START, 0, null_surface}}},
      {"the resume screen is never selected", 2, 5, [] { return select_step(RESUME_STEP); }, 2, 5, "", {}},
      {"next into an open step", 1, 3, next_step, 2, 3, "", {{2, EV_START, 0, null_surface}}},
      {"next from the last step", 5, 5, next_step, 5, 5, "", {}},
      {"prev enters at the last part", 3, 3, prev_step, 2, 3, "", {{2, EV_START_LAST, 0, null_surface}}},
      {"prev from the first step", 0, 5, prev_step, 0, 5, "", {}},
      {"complete a new step unlocks and records it",
       4,
       4,
       complete_step,
       5,
       5,
       "5",
       {{5, EV_START, 0, null_surface}}},
      {"complete the first step", 0, 0, complete_step, 1, 1, "1", {{1, EV_START, 0, null_surface}}},
      {"complete an earlier step only moves on",
       1,
       3,
       complete_step,
       2,
       3,
       "",
       {{2, EV_START, 0, null_surface}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the "1" recorded by one case would still be read in the next, which expects
    // "".
    forget_settings_file();
    current_step = c.current;
    unlocked_step = c.unlocked;
    take_events();
    EXPECT_EQ(c.request(), c.result);
    EXPECT_EQ(current_step, c.result);
    EXPECT_EQ(unlocked_step, c.unlocked_after);
    EXPECT_EQ(recorded_step(), c.recorded);
    EXPECT_EQ(take_events(), c.events);
  }
}

TEST_F(host, completing_a_step_opens_its_menu_item) {
  current_step = 4;
  unlocked_step = 4;
  // The globals were assigned directly, so the menu has to be brought in line by hand; after
  // complete_step the test makes no such call, so the host must do it.
  update_step_menu();
  ASSERT_TRUE(menu_item_greyed(FIRST_STEP_COMMAND + WORD_GAME_STEP));
  complete_step();
  for (int step = FIRST_COURSE_STEP; step <= LAST_COURSE_STEP; ++step)
    EXPECT_FALSE(menu_item_greyed(FIRST_STEP_COMMAND + step)) << "step " << step;
}

TEST_F(host, step_menu_greys_exactly_the_locked_steps) {
  // Going down as well as up shows that every item is set each time.
  for (int unlocked : {5, 0, 3, 1}) {
    unlocked_step = unlocked;
    update_step_menu();
    for (int step = FIRST_COURSE_STEP; step <= LAST_COURSE_STEP; ++step)
      EXPECT_EQ(menu_item_greyed(FIRST_STEP_COMMAND + step), step > unlocked)
          << "unlocked " << unlocked << " step " << step;
  }
}

TEST_F(host, a_missing_table_or_a_step_outside_it_drops_the_event) {
  // One past the last index, then one before the first, both with a table installed, so the range
  // check is tested apart from the null table.
  current_step = STEP_COUNT;
  call_current_step(nullptr, EV_KEYDOWN, 65);
  current_step = -1;
  call_current_step(nullptr, EV_KEYDOWN, 65);
  current_step = 0;
  use_steps(nullptr, 0);
  call_current_step(nullptr, EV_KEYDOWN, 65);
  EXPECT_EQ(select_step(0), 0);
  // Puts handlers back before TearDown stops the program.
  use_step_handlers(recording_steps);
  EXPECT_EQ(take_events(), event_list{});
}

TEST(host_start_up, without_progress_step_zero_stays_current_and_gets_no_start) {
  temp_dir dir;
  start_program(dir.path());
  EXPECT_EQ(current_step, 0);
  // Paints are left out because start-up may draw the window; a start event would still show.
  EXPECT_EQ(take_events_without_paints(), event_list{});
  EXPECT_FALSE(menu_item_greyed(FIRST_STEP_COMMAND));
  for (int step = HOME_ROW_STEP; step <= LAST_COURSE_STEP; ++step)
    EXPECT_TRUE(menu_item_greyed(FIRST_STEP_COMMAND + step)) << "step " << step;
  stop_program();
}

TEST(host_start_up, with_progress_the_resume_screen_starts_before_the_first_paint) {
  temp_dir dir;
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=3\n");
  start_program(dir.path());
  EXPECT_EQ(current_step, RESUME_STEP);
  event_list events = take_events();
  ASSERT_GE(events.size(), 2u);
  // The extra parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(events[0], (recorded_event{RESUME_STEP, EV_START, 0, null_surface}));
  EXPECT_EQ(events[1].event, EV_PAINT);
  EXPECT_EQ(events[1].step, RESUME_STEP);
  // Here k serves as both menu item and step: with Step=3, items 0 to 3 are open and 4 and 5
  // greyed.
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(menu_item_greyed(k), k > 3) << "item " << k;
  // Nothing leads back to it: a request for step 6 from a course step is refused.
  EXPECT_EQ(select_step(2), 2);
  EXPECT_EQ(select_step(RESUME_STEP), 2);
  stop_program();
}

}  // namespace
