// The main window's routing of window messages to the current step, driven
// through the window-system layer as a person's keys would be.
#include "core/main_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/app_state.h"
#include "core/host.h"
#include "platform/testing.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/program.h"

namespace {

constexpr int A = 65, B = 66, N = 78, P = 80, SHIFT = 16, CTRL = 17, ALT = 18, F10 = 121;

class main_window : public testing::Test {
 protected:
  void SetUp() override {
    start_program(dir.path());
    take_events();
  }
  void TearDown() override { stop_program(); }
  temp_dir dir;
};

// One user action: a key going down (auto-repeated or not) or up.
struct action {
  enum { down, repeat, up } kind;
  int vk;
};
action down(int vk) {
  return {action::down, vk};
}
action repeat(int vk) {
  return {action::repeat, vk};
}
action up(int vk) {
  return {action::up, vk};
}

recorded_event key_down_event(int vk) {
  return {0, EV_KEYDOWN, vk};
}
recorded_event key_up_event(int vk) {
  return {0, EV_KEYUP, vk};
}

struct routing_case {
  const char* what;
  std::vector<action> actions;
  event_list events;
};

TEST_F(main_window, keys_reach_the_step_once_per_press_ctrl_and_system_keys_never_go_down) {
  const routing_case cases[] = {
      {"a held key", {down(A), repeat(A), repeat(A), repeat(A), up(A)}, {key_down_event(A), key_up_event(A)}},
      {"A down, B down, A up, A down",
       {down(A), down(B), up(A), down(A)},
       {key_down_event(A), key_down_event(B), key_up_event(A), key_down_event(A)}},
      {"a key-up lets the next repeat of a held key through once",
       {down(A), down(B), up(A), repeat(B), repeat(B), up(B)},
       {key_down_event(A), key_down_event(B), key_up_event(A), key_down_event(B), key_up_event(B)}},
      {"Ctrl alone", {down(CTRL), repeat(CTRL), up(CTRL)}, {key_up_event(CTRL)}},
      {"Ctrl does not clear the repeat filter",
       {down(A), down(CTRL), repeat(A), up(CTRL), repeat(A), up(A)},
       {key_down_event(A), key_up_event(CTRL), key_down_event(A), key_up_event(A)}},
      {"Shift is a key like any other",
       {down(SHIFT), down(A), up(A), up(SHIFT)},
       {key_down_event(SHIFT), key_down_event(A), key_up_event(A), key_up_event(SHIFT)}},
      {"Alt, keys with Alt and F10 go to the menu",
       {down(ALT), down(A), up(A), up(ALT), down(F10), up(F10)},
       {}},
      {"Ctrl+N is Next",
       {down(CTRL), down(N), up(N), up(CTRL)},
       {{0, EV_NEXT, 11}, key_up_event(N), key_up_event(CTRL)}},
      {"Ctrl+P is Previous",
       {down(CTRL), down(P), up(P), up(CTRL)},
       {{0, EV_PREV, 10}, key_up_event(P), key_up_event(CTRL)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    last_key_down = 0;
    for (const auto& a : c.actions) {
      if (a.kind == action::up) {
        platform_test::key_up(a.vk);
      } else {
        platform_test::key_down(a.vk, a.kind == action::repeat);
      }
      settle();
    }
    EXPECT_EQ(take_events_without_paints(), c.events);
  }
}

TEST_F(main_window, events_go_to_the_step_current_when_they_arrive_with_a_window_surface) {
  unlocked_step = 2;
  platform_test::key_down(A);
  settle();
  select_step(2);
  platform_test::key_up(A);
  settle();
  EXPECT_EQ(take_events_without_paints(),
            (event_list{key_down_event(A), {2, EV_START, 0, true}, {2, EV_KEYUP, A, false}}));
}

TEST_F(main_window, a_timer_tick_is_a_timer_event_with_the_timer_id) {
  ASSERT_NE(SetTimer(::main_window, 1, 1000, nullptr), 0u);
  ASSERT_TRUE(platform_test::fire_timer());
  settle();
  KillTimer(::main_window, 1);
  EXPECT_EQ(take_events_without_paints(), (event_list{{0, EV_TIMER, 1}}));
}

// What a paint handler sees of the size state.
int painted_width = -1;
bool painted_after_resize = false;
void paint_probe(HDC surface, int event, int) {
  if (event == EV_PAINT && surface != nullptr) {
    painted_width = client_width;
    painted_after_resize = window_resized;
  }
}

TEST_F(main_window, a_size_message_sets_the_client_size_and_flags_the_next_paint_only) {
  const step_handler probe_steps[STEP_COUNT] = {paint_probe, paint_probe, paint_probe, paint_probe,
                                                paint_probe, paint_probe, paint_probe};
  step_table = probe_steps;
  platform_test::resize_client(800, 600);
  settle();
  EXPECT_EQ(client_width, 800);
  EXPECT_EQ(client_height, 600);
  EXPECT_EQ(painted_width, 800);
  EXPECT_TRUE(painted_after_resize);
  EXPECT_FALSE(window_resized);
  InvalidateRect(::main_window, nullptr, TRUE);
  settle();
  EXPECT_FALSE(painted_after_resize);
  step_table = recording_steps;
}

TEST_F(main_window, paints_get_the_paint_surface_and_key_zero) {
  InvalidateRect(::main_window, nullptr, TRUE);
  settle();
  EXPECT_EQ(take_events(), (event_list{{0, EV_PAINT, 0, false}}));
}

TEST_F(main_window, closing_the_window_ends_the_loop_with_exit_code_zero) {
  PostMessage(::main_window, WM_COMMAND, 6, 0);
  EXPECT_FALSE(settle());
}

}  // namespace
