// The line under the drawing while a drill is practised, as the runner's
// status_line reads it: the count of the stage being typed, the seconds
// left in the timed run, the result of a stage until the next key, and the
// result line again after that; the same for every drill, from the one
// table of the kinds of run that are a drill's. And its font, which grows
// with the window within readable bounds.
//
// Sections:
//   1. The table
//   2. During and after a stage
//   3. The timed run
//   4. Every drill, the weak-key drill's text of 60 too
//   5. The font
#include "lessons/drill_status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "records/store.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"
#include "tools/history.h"

namespace {

// ---------------------------------------------------------------------------
// 1. The table
// ---------------------------------------------------------------------------

// Each kind of run once, with a string to type; the misses that fail it, by
// the pass test: 5 of 30, 9 of the weak-key drill's 60.
TEST(drill_status_table, each_kind_once_with_its_length_and_the_misses_that_fail_it) {
  std::set<int> kinds;
  for (int i = 0; i < drill_run_kind_count; ++i) {
    const drill_run_kind& kind = drill_run_kinds[i];
    SCOPED_TRACE(kind.kind);
    EXPECT_TRUE(kinds.insert(kind.kind).second);
    EXPECT_GT(kind.length, 0);
    EXPECT_FALSE(passes(kind.length, failing_misses(kind.length)));
    EXPECT_TRUE(passes(kind.length, failing_misses(kind.length) - 1));
  }
  EXPECT_EQ(failing_misses(30), 5);
  EXPECT_EQ(failing_misses(60), 9);
}

// ---------------------------------------------------------------------------
// 2. During and after a stage
// ---------------------------------------------------------------------------

constexpr const char* HOME_ROW_FIRST_STAGE = "clock 1700000000\nmenu 1\nkey 32\n";

replay_options step_open(int step) {
  replay_options o;
  o.ini = "[nobody]\nStep=" + std::to_string(step) + "\n";
  return o;
}

// The keys of the string on the screen after that script, as `type` takes
// them.
std::string string_after(const std::string& script, const replay_options& options) {
  replay_result r = run_replay(script + "state\n", options);
  std::string keys;
  for (long entry : r.last_state()["practice_string"].as_int_vector()) keys += practice_keys[entry];
  return keys;
}

char wrong_for(char c) {
  return c == 'A' ? 'S' : 'A';
}

// The first `count` keys of the string, with a wrong key before each entry
// listed.
std::string typing(const std::string& keys, int count, const std::vector<int>& missed_before = {}) {
  std::string script;
  for (int i = 0; i < count; ++i) {
    for (int m : missed_before) {
      if (m == i) script += std::string("type ") + wrong_for(keys[i]) + "\n";
    }
    script += std::string("type ") + keys[i] + "\n";
  }
  return script;
}

TEST(drill_status, counts_the_stage_and_shows_its_result_until_the_next_key) {
  const std::string start = HOME_ROW_FIRST_STAGE;
  const std::string keys = string_after(start, step_open(1));
  ASSERT_EQ(keys.size(), 30u);
  const std::string script = start + "state\n" + typing(keys, 5, {2, 4}) + "state\n" +
                             typing(keys.substr(5), 25) + "state\n" + "key 32\nstate\n";
  replay_result r = run_replay(script, step_open(1));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0]["status_line"].as_string(), "練習1 ― 0/30 打　ミス 0 回（5 回で不合格）");
  // 5 right keys and 2 misses.
  EXPECT_EQ(states[1]["status_line"].as_string(), "練習1 ― 5/30 打　ミス 2 回（5 回で不合格）");
  EXPECT_EQ(states[1]["last_result"].as_string(), "") << "the result line stays as it was beneath";
  EXPECT_EQ(states[2]["status_line"].as_string(), "合格！ 練習2 へ");
  EXPECT_EQ(states[2]["last_result"].as_string().rfind("前回：中段の練習 練習1 ― 30打 ミス2回 ", 0), 0u);
  EXPECT_EQ(states[3]["status_line"].as_string(), "練習2 ― 0/30 打　ミス 0 回（5 回で不合格）");
}

TEST(drill_status, a_failed_stage_says_its_misses_and_a_key_brings_the_result_line_back) {
  const std::string start = HOME_ROW_FIRST_STAGE;
  const std::string keys = string_after(start, step_open(1));
  const std::string script = start + typing(keys, 30, {0, 1, 2, 3, 4}) + "state\nkey 65\nstate\n";
  replay_result r = run_replay(script, step_open(1));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["status_line"].as_string(), "ミス 5 回 ― もう一度");
  EXPECT_EQ(states[1]["status_line"].as_string(), states[1]["last_result"].as_string());
  EXPECT_EQ(states[1]["last_result"].as_string().rfind("前回：中段の練習 練習1 ― 30打 ミス5回 ", 0), 0u);
}

// ---------------------------------------------------------------------------
// 3. The timed run
// ---------------------------------------------------------------------------

// Previous at the lower-row lesson's start enters the upper-row lesson at
// its timed run, running.
constexpr const char* UPPER_ROW_TIMED_RUN = "clock 1700000000\nmenu 3\nctrl 80\n";

TEST(drill_status, the_timed_run_counts_its_seconds_and_says_when_time_is_up) {
  const std::string start = UPPER_ROW_TIMED_RUN;
  const std::string keys = string_after(start, step_open(3));
  const std::string script =
      start + "tick 12\n" + typing(keys, 3, {1}) + "state\ntick 18\nstate\nkey 32\nstate\n";
  replay_result r = run_replay(script, step_open(3));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["current_step"].as_int(), 2);
  EXPECT_EQ(states[0]["status_line"].as_string(),
            "時間制限 ― 3/30 打　残り 18 秒　ミス 1 回（5 回で不合格）");
  EXPECT_EQ(states[1]["status_line"].as_string(), "時間切れ ― 3/30 打 ― もう一度");
  EXPECT_EQ(states[2]["status_line"].as_string(),
            "時間制限 ― 0/30 打　残り 30 秒　ミス 0 回（5 回で不合格）");
}

TEST(drill_status, the_timed_run_passed_names_the_step_the_course_goes_on_to) {
  const std::string start = UPPER_ROW_TIMED_RUN;
  const std::string keys = string_after(start, step_open(3));
  replay_result r = run_replay(start + typing(keys, 30) + "state\n", step_open(3));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(r.last_state()["current_step"].as_int(), 3);
  EXPECT_EQ(r.last_state()["status_line"].as_string(), "合格！ 下段の練習 へ");
}

// ---------------------------------------------------------------------------
// 4. Every drill
// ---------------------------------------------------------------------------

// Each drill's first stage, entered from its menu item and Space, counts.
TEST(drill_status, every_drill_counts_its_first_stage) {
  struct drill_case {
    const char* name;
    int command;
  } cases[] = {
      {"home row", 1}, {"upper row", 2}, {"lower row", 3}, {"numbers", 4}, {"symbols", SYMBOLS_COMMAND}};
  for (const drill_case& c : cases) {
    SCOPED_TRACE(c.name);
    replay_result r = run_replay(
        "clock 1700000000\nmenu " + std::to_string(c.command) + "\nstate\nkey 32\nstate\n", step_open(5));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    std::vector<json> states = r.states();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["status_line"].as_string(), states[0]["last_result"].as_string())
        << "the introduction";
    EXPECT_EQ(states[1]["status_line"].as_string(), "練習1 ― 0/30 打　ミス 0 回（5 回で不合格）");
  }
}

// The weak-key drill, on a history that has weak keys, counts its text of 60.
TEST(drill_status, the_weak_key_drill_counts_its_text) {
  temp_dir data;
  {
    auto store = records_store::open(data.file("records.sqlite3"), nullptr);
    ASSERT_NE(store, nullptr);
    history_plan plan;
    plan.runs = 200;
    plan.days = 10;
    ASSERT_TRUE(write_history(*store, plan));
  }
  replay_options o = step_open(5);
  o.arguments = {"--data-dir", data.path()};
  replay_result r =
      run_replay("clock 1766228400\nmenu " + std::to_string(WEAK_KEYS_COMMAND) + "\nkey 32\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(r.last_state()["current_step"].as_int(), WEAK_KEYS_STEP);
  EXPECT_EQ(r.last_state()["status_line"].as_string(),
            "苦手なキーの練習 ― 0/60 打　ミス 0 回（9 回で不合格）");
}

// ---------------------------------------------------------------------------
// 5. The font
// ---------------------------------------------------------------------------

// A third of the drawing's row over the height the drawing and the line
// share, no more than a third of a key's width, within 13 and 28 pixels;
// the window grows by the line, so the client area keeps its size.
TEST(status_line_font, grows_with_the_window_within_its_bounds) {
  struct size_case {
    int width, height, cell;
  } cases[] = {{400, 300, 13}, {640, 480, 13}, {1280, 720, 20}, {800, 1200, 15}, {1920, 1080, 28}};
  temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=1\n"));
  start_program(dir.path(), course_table());
  for (const size_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ASSERT_TRUE(platform_test::show_window(c.width, c.height));
    settle();
    // A drill's count where the line was empty, laid out on the next event.
    platform_test::choose_menu_item(FIRST_STEP_COMMAND + HOME_ROW_STEP);
    settle();
    platform_test::key_down(KEY_SPACE);
    platform_test::key_up(KEY_SPACE);
    settle();
    EXPECT_FALSE(platform_test::status_shown().empty());
    EXPECT_EQ(platform_test::status_font_height(), c.cell);
    EXPECT_EQ(platform_test::client_width(), c.width);
    EXPECT_EQ(platform_test::client_height(), c.height);
  }
  stop_program();
}

// A window made larger takes the line's new font and height at once: the
// program draws once, at the size the client area keeps, not first at the
// height it had before the line grew and then again.
TEST(status_line_font, a_resize_that_changes_the_font_is_painted_once_at_the_size_kept) {
  temp_dir dir;
  start_program(dir.path());
  ASSERT_TRUE(platform_test::show_window(640, 480));
  settle();
  ASSERT_EQ(platform_test::status_font_height(), 13);
  const int line = GetStatusHeight(main_window);
  take_events();
  platform_test::resize_shown_window(1920, 1080);
  settle();
  EXPECT_EQ(platform_test::status_font_height(), 28);
  EXPECT_EQ(platform_test::client_width(), 1920);
  EXPECT_EQ(platform_test::client_height(), 1080 - (GetStatusHeight(main_window) - line));
  EXPECT_GT(GetStatusHeight(main_window), line);
  event_list paints;
  for (const recorded_event& e : take_events())
    if (e.event == EV_PAINT) paints.push_back(e);
  EXPECT_EQ(paints.size(), 1u);
  stop_program();
}

}  // namespace
