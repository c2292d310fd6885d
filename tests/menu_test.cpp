// The menu commands, chosen from the real menu bar as a person would: on the
// program with a recording step table for what each command sends, and
// through the scripted runner for whole scenarios with the real lessons.
//
// Sections:
//   1. Commands on a recording step table
//   2. Scenarios with the real lessons
//   3. Pictures of the menu bar, the step menu and the dialogs
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "platform/testing.h"
#include "practice/timer.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Commands on a recording step table
// ---------------------------------------------------------------------------

class menu_commands : public testing::Test {
 protected:
  void start(const std::string& ini = "", const step_handler* steps = recording_steps) {
    if (!ini.empty()) {
      ASSERT_TRUE(write_file(dir.file("ZORVAN.INI"), ini));
    }
    if (steps != nullptr) {
      start_program(dir.path(), steps);
    } else {
      start_program(dir.path(), course_table());
    }
    started = true;
    take_events();
  }
  void TearDown() override {
    if (started) stop_program();
  }
  std::string ini() const { return read_file(dir.file("ZORVAN.INI")); }

  temp_dir dir;
  bool started = false;
};

// The open steps are delivered and entered from their beginning, the one on
// screen included; a greyed item sends nothing at all.
TEST_F(menu_commands, only_open_step_items_are_delivered_and_each_restarts_its_step) {
  start("[nobody]\nStep=2\n");
  for (int repeat = 0; repeat < 2; ++repeat) {
    for (int k = 0; k <= 5; ++k) {
      SCOPED_TRACE(k);
      bool open = k <= 2;
      EXPECT_EQ(platform_test::choose_menu_item(k), open);
      settle();
      event_list expected;
      if (open) expected.push_back({k, EV_START, 0, true});
      EXPECT_EQ(take_events_without_paints(), expected);
      EXPECT_EQ(current_step, open ? k : 2);
    }
  }
}

TEST_F(menu_commands, a_step_chosen_during_a_countdown_gets_no_tick) {
  start("[nobody]\nStep=5\n");
  for (int k : {3, 4}) {
    SCOPED_TRACE(k);
    start_timer(1000);
    ASSERT_TRUE(platform_test::timer_is_running());
    EXPECT_TRUE(platform_test::choose_menu_item(k));
    settle();
    EXPECT_FALSE(timer_running());
    EXPECT_FALSE(platform_test::timer_is_running());
    EXPECT_FALSE(platform_test::fire_timer());
    settle();
    EXPECT_EQ(take_events_without_paints(), (event_list{{k, EV_START, 0, true}}));
  }
}

TEST_F(menu_commands, previous_and_next_go_to_the_step_on_screen_with_a_surface) {
  start("[nobody]\nStep=3\n");
  current_step = 3;
  EXPECT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));
  EXPECT_TRUE(platform_test::choose_menu_item(NEXT_COMMAND));
  settle();
  EXPECT_EQ(take_events_without_paints(),
            (event_list{{3, EV_PREV, PREVIOUS_COMMAND, false}, {3, EV_NEXT, NEXT_COMMAND, false}}));
}

// Each use flips the mark, sound_on and the file, starting from either side.
TEST_F(menu_commands, sound_item_toggles_mark_setting_and_file_on_every_use) {
  for (bool initially_on : {false, true}) {
    SCOPED_TRACE(initially_on);
    if (started) stop_program();
    start(initially_on ? "[nobody]\nSound=on\n" : "");
    bool on = initially_on;
    for (int use = 0; use < 3; ++use) {
      EXPECT_TRUE(platform_test::choose_menu_item(SOUND_COMMAND));
      settle();
      on = !on;
      EXPECT_EQ(menu_item_checked(SOUND_COMMAND), on);
      EXPECT_EQ(sound_on, on);
      EXPECT_NE(ini().find(on ? "Sound=on" : "Sound=off"), std::string::npos) << ini();
      EXPECT_EQ(ini().find(on ? "Sound=off" : "Sound=on"), std::string::npos) << ini();
    }
  }
}

// The check mark, not sound_on, decides which way the item switches.
TEST_F(menu_commands, sound_item_follows_its_check_mark) {
  start();
  sound_on = true;  // out of step with the unchecked item
  EXPECT_TRUE(platform_test::choose_menu_item(SOUND_COMMAND));
  settle();
  EXPECT_TRUE(menu_item_checked(SOUND_COMMAND));
  EXPECT_TRUE(sound_on);
  EXPECT_NE(ini().find("Sound=on"), std::string::npos);
}

TEST_F(menu_commands, exit_ends_the_program) {
  start();
  EXPECT_TRUE(platform_test::choose_menu_item(EXIT_COMMAND));
  EXPECT_FALSE(settle()) << "the quit message ends the loop";
  started = false;
  stop_program();
}

TEST_F(menu_commands, commands_without_an_item_do_nothing) {
  start();
  for (WPARAM command : {9u, 14u, 15u, 1000u}) {
    PostMessage(main_window, WM_COMMAND, command, 0);
    EXPECT_TRUE(settle());
  }
  EXPECT_EQ(take_events_without_paints(), event_list{});
  EXPECT_TRUE(platform_test::message_boxes().empty());
  EXPECT_EQ(platform_test::help_requests(), 0);
  EXPECT_FALSE(menu_item_checked(SOUND_COMMAND));
}

// ---------------------------------------------------------------------------
// 2. Scenarios with the real lessons
// ---------------------------------------------------------------------------

replay_result replay(const std::string& script, const std::string& ini) {
  replay_options options;
  options.ini = ini;
  return run_replay(script, options);
}

// Home-row timed run going: step 1 chosen from the resume screen, then Next
// through the introduction and the drill's phases 0, 2, 3, 5 and 6, then
// Space starts the run, whose first paint starts the countdown.
const char* const home_timed_run_going =
    "menu 1\nctrl 78\nctrl 78\nctrl 78\nctrl 78\nctrl 78\nctrl 78\nkey 32\ntick 3\nstate\n";

TEST(menu_scenarios, a_step_chosen_during_a_timed_run_starts_without_ticks) {
  struct row {
    int step;      // chosen from the menu
    int sub_step;  // where that step begins
  };
  for (row r : {row{1, 0}, row{2, 0}, row{0, 0}}) {
    SCOPED_TRACE(r.step);
    std::string script =
        std::string(home_timed_run_going) + "menu " + std::to_string(r.step) + "\nstate\ntick 5\nstate\n";
    replay_result run = replay(script, "[nobody]\nStep=2\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    std::vector<json> states = run.states();
    ASSERT_EQ(states.size(), 3u);
    ASSERT_EQ(states[0]["current_step"].as_int(), 1);
    ASSERT_EQ(states[0]["home_run_state"].as_int(), 1) << "the timed run is going";
    ASSERT_TRUE(states[0]["timer_active"].as_bool());
    ASSERT_EQ(states[0]["remaining_seconds"].as_int(), 27);
    for (int i : {1, 2}) {
      EXPECT_EQ(states[i]["current_step"].as_int(), r.step);
      EXPECT_FALSE(states[i]["timer_active"].as_bool());
      EXPECT_EQ(states[i]["remaining_seconds"].as_int(), 27) << "a tick reached the step entered";
    }
    if (r.step == 1) {
      EXPECT_EQ(states[1]["sub_step"].as_int(), 0) << "the current step starts from its introduction";
    }
    if (r.step == 2) {
      EXPECT_EQ(states[1]["lesson_phase"]["2"].as_int(), 0);
    }
  }
}

TEST(menu_scenarios, choosing_the_game_again_ends_its_run) {
  replay_result run = replay("menu 5\nkey 32\ntick 2\nstate\nmenu 5\nstate\n", "[nobody]\nStep=5\n");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<json> states = run.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["game_state"].as_int(), 1);
  EXPECT_TRUE(states[0]["timer_active"].as_bool());
  EXPECT_EQ(states[1]["game_state"].as_int(), 0);
  EXPECT_FALSE(states[1]["timer_active"].as_bool());
}

TEST(menu_scenarios, previous_in_the_home_row_introduction_leads_to_the_finger_map) {
  for (const char* previous : {"ctrl 80", "menu 10"}) {
    SCOPED_TRACE(previous);
    replay_result run = replay(std::string("key 32\nstate\n") + previous + "\nstate\n", "[nobody]\nStep=1\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    std::vector<json> states = run.states();
    ASSERT_EQ(states.size(), 2u);
    ASSERT_EQ(states[0]["current_step"].as_int(), 1);
    ASSERT_EQ(states[0]["sub_step"].as_int(), 0);
    EXPECT_EQ(states[1]["current_step"].as_int(), 0);
    EXPECT_EQ(states[1]["sub_step"].as_int(), 5);
  }
}

TEST(menu_scenarios, next_and_previous_on_the_resume_screen_enter_the_step_to_resume) {
  for (const char* move : {"ctrl 78", "ctrl 80", "menu 11", "menu 10"}) {
    SCOPED_TRACE(move);
    replay_result run = replay(std::string("state\n") + move + "\nstate\n", "[nobody]\nStep=3\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    std::vector<json> states = run.states();
    ASSERT_EQ(states.size(), 2u);
    ASSERT_EQ(states[0]["current_step"].as_int(), 6);
    EXPECT_EQ(states[1]["current_step"].as_int(), 3);
    EXPECT_EQ(states[1]["lesson_phase"]["3"].as_int(), 0) << "entered at its introduction";
  }
}

TEST(menu_scenarios, greyed_items_and_sound_as_the_runner_reports_them) {
  replay_result run = replay("menu 4\nstate\nmenu 7\nstate\nmenu 7\nmenu 7\nstate\n", "[nobody]\nStep=3\n");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<json> states = run.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["current_step"].as_int(), 6) << "a greyed step left the resume screen";
  EXPECT_EQ(states[0]["menu_enabled"].as_bool_vector(),
            (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_TRUE(states[1]["sound_checked"].as_bool());
  EXPECT_TRUE(states[1]["sound_on"].as_bool());
  EXPECT_TRUE(states[2]["sound_checked"].as_bool());
  EXPECT_NE(run.ini().find("Sound=on"), std::string::npos);
}

// ---------------------------------------------------------------------------
// 3. Pictures of the menu bar, the step menu and the dialogs
// ---------------------------------------------------------------------------

// Writes the pictures a person would look at; with ZV_SHOTS_DIR set they are
// kept there for a look, otherwise in a folder that goes with the test.
TEST_F(menu_commands, pictures_of_the_menu_bar_menus_and_dialogs_can_be_taken) {
  start("[nobody]\nStep=2\nSound=on\n", nullptr);  // the course's own lessons
  const char* kept = std::getenv("ZV_SHOTS_DIR");
  std::string folder = kept != nullptr ? kept : dir.path();
  std::filesystem::create_directories(folder);
  auto shot = [&](const std::string& name) { return folder + "/" + name; };
  EXPECT_TRUE(platform_test::save_window_png(shot("window.png")));
  for (int popup : {0, 1, 2}) {
    EXPECT_TRUE(platform_test::save_menu_png(popup, shot("menu" + std::to_string(popup) + ".png")));
  }
  bool dialog_saved = false;
  platform_test::on_dialog_open(
      [&](HWND dialog) { dialog_saved = platform_test::save_dialog_png(dialog, shot("keys_dialog.png")); });
  platform_test::script_next_dialog({103});
  EXPECT_TRUE(platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND));
  settle();
  EXPECT_TRUE(dialog_saved);
  dialog_saved = false;
  platform_test::on_dialog_open(
      [&](HWND dialog) { dialog_saved = platform_test::save_dialog_png(dialog, shot("version_box.png")); });
  platform_test::script_next_dialog({1});
  EXPECT_TRUE(platform_test::choose_menu_item(VERSION_COMMAND));
  settle();
  EXPECT_TRUE(dialog_saved);
  platform_test::on_dialog_open(nullptr);
  for (const char* name :
       {"window.png", "menu0.png", "menu1.png", "menu2.png", "keys_dialog.png", "version_box.png"}) {
    EXPECT_GT(std::filesystem::file_size(shot(name)), 100u) << name;
  }
}

}  // namespace
