// Playing the drill lessons (steps 1 to 4) in-process as a person would,
// for the home-row and row-lesson tests.
//
//   lesson_driver d(/*unlocked=*/2, /*step=*/2);   // course open to step 2, in step 2
//   d.play("S run5 S");                             // Space, a run with 5 misses, Space
//   EXPECT_EQ(d.where(), "2:phase 1");
//
// Actions of play(), separated by blanks:
//   S        Space                       N, P     the menu's Next and Previous
//   runK     the rest of the run, with K misses made first (run = run0)
//   typeK    K correct keys             missK    K wrong keys
//   tickK    K timer ticks (only while the timer runs, as the real one)
//   keyset   the practice-key set switched over in its dialog
//   menuK    step K chosen from the menu (nothing when it is locked)
//   resize   a resize of the window to 700 x 520 and back on the next one
// Each action first moves the clock on to its next whole second, so every
// string made during an action differs from the ones before it;
// check_invariants() runs after every action. With key_wait_ms set, every
// key-down first moves the clock on by that much (the records tests time
// their runs so).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/drill_phases.h"
#include "lessons/home_row.h"
#include "lessons/row_lesson.h"
#include "lessons/row_lessons.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/program.h"

namespace lesson_test {

constexpr long START_CLOCK = 1700000000;

// Ways to each place of the home-row lesson from its introduction, and to
// each phase of a row lesson from its start. Next skips a stage without
// typing; the failure messages need a failed run.
inline const std::string home_drill_paths[HOME_DRILL_PHASES] = {
    "S", "S run5", "S N", "S N N", "S N N run5", "S N N N", "S N N N N", "S N N N N run5",
};
inline const std::string home_run_paths[] = {"S N N N N N", "S N N N N N S", "S N N N N N S run5"};
inline const std::string row_phase_paths[ROW_PHASE_COUNT] = {
    "",
    "S",
    "S run5",
    "S N",
    "S N N",
    "S N N run5",
    "S N N N",
    "S N N N N",
    "S N N N N run5",
    "S N N N N N",
    "S N N N N N N",
    "S N N N N N N tick30",
    "S N N N N N N run5",
};

// A practice phase of a drill, as the lessons tell them (lessons/drill_phases.h).
struct practice_place {
  int step;
  std::string path;  // the way to it from the step's start
  bool guided;       // the first stage: the key coloured and the hand on it
  bool timed;
  std::string name() const { return "step " + std::to_string(step) + " after \"" + path + "\""; }
};

inline std::vector<practice_place> practice_places(int step) {
  std::vector<practice_place> places;
  if (step == HOME_ROW_STEP) {
    for (int phase : HOME_DRILL_PRACTICE_PHASES)
      places.push_back({step, home_drill_paths[phase], phase == HOME_DRILL_PRACTICE_PHASES[0], false});
    places.push_back({step, home_run_paths[HOME_RUN_RUNNING], false, true});
  } else {
    for (int phase = 0; phase < ROW_PHASE_COUNT; ++phase) {
      if (!is_row_practice(phase)) continue;
      places.push_back(
          {step, row_phase_paths[phase], row_phases[phase].prompt == PROMPT_GUIDED, phase == TIMED_PHASE});
    }
  }
  return places;
}

// Every practice phase of the four drills.
inline std::vector<practice_place> every_practice_place() {
  std::vector<practice_place> places;
  for (int step = HOME_ROW_STEP; step <= LAST_ROW_STEP; ++step) {
    for (practice_place& place : practice_places(step)) places.push_back(std::move(place));
  }
  return places;
}

// The keyboard as the client area shows it: every pixel from its top down.
inline std::vector<COLORREF> keyboard_pixels() {
  std::vector<COLORREF> p;
  for (int y = keyboard_top; y < client_height; ++y)
    for (int x = 0; x < client_width; ++x) p.push_back(platform_test::client_pixel(x, y));
  return p;
}

using practice_state = std::array<int, PRACTICE_LENGTH>;

// Which rows show their legends, as a row mask, read from one key of each row.
inline int labelled_rows() {
  const int probes[4][2] = {{'1', ROW_NUMBER}, {'Q', ROW_UPPER}, {'A', ROW_HOME}, {'Z', ROW_LOWER}};
  int mask = 0;
  for (const auto& probe : probes) {
    if (key_of(probe[0]).flags & label_flag) mask |= probe[1];
  }
  return mask;
}

inline practice_state current_string() {
  practice_state s{};
  for (int i = 0; i < PRACTICE_LENGTH; ++i) s[i] = practice_string[i];
  return s;
}

// What kind of string an action left, judged against what the generator
// makes at the same clock from the misses that stood before the action.
enum class made { kept, plain, weighted, other };
inline const char* name_of(made m) {
  const char* names[] = {"kept", "plain", "weighted", "other"};
  return names[static_cast<int>(m)];
}

class lesson_driver {
 public:
  lesson_driver(int unlocked, int step, int key_set = KEYSET_ALL_KEYS) {
    reset_lessons();
    write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=" + std::to_string(unlocked) + "\nSymbol=" +
                                           (key_set == KEYSET_ALL_KEYS ? "on" : "off") + "\nSound=on\n");
    platform_test::set_clock(clock);
    start_program(dir.path(), course_table());
    platform_test::choose_menu_item(step);
    settle();
  }
  ~lesson_driver() { stop_program(); }

  static void reset_lessons() {
    home_drill_phase = 0;
    home_run_state = 0;
    run_timed_out = false;
    home_drill_keyboard_saved = false;
    home_run_keyboard_saved = false;
    for (auto& lesson : row_lessons) lesson = {};
    stop_timer();
  }

  // ---- where the course stands ----

  // "1:intro", "1:drill 3", "1:run 2", "2:phase 7", "5:game", "0:basics".
  static std::string where() {
    int step = current_step;
    std::string at = std::to_string(step) + ":";
    if (step == HOME_ROW_STEP) {
      if (sub_step == HOME_INTRO_SUB_STEP) return at + "intro";
      if (sub_step == HOME_DRILL_SUB_STEP) return at + "drill " + std::to_string(home_drill_phase);
      return at + "run " + std::to_string(home_run_state);
    }
    if (step >= FIRST_ROW_STEP && step <= LAST_ROW_STEP)
      return at + "phase " + std::to_string(row_lessons[step - FIRST_ROW_STEP].lesson_phase);
    return at + (step == FIRST_COURSE_STEP ? "basics" : step == WORD_GAME_STEP ? "game" : "resume");
  }

  // What must hold after every event, whatever came before.
  void check_invariants(const std::string& context) const {
    SCOPED_TRACE(context + " at " + where());
    EXPECT_EQ(timer_running(), in_timed_phase()) << "the countdown runs exactly in a timed phase";
    EXPECT_EQ(platform_test::timer_is_running(), timer_running());
    if (in_timed_phase()) {
      EXPECT_GE(remaining_seconds, 1);
      EXPECT_LE(remaining_seconds, 30);
    }
    if (in_practice_phase()) {
      EXPECT_GE(practice_cursor, 0);
      EXPECT_LT(practice_cursor, PRACTICE_LENGTH) << "a practice phase always has a key to type";
    }
    // The introduction of step 1 makes no strings; it leaves the range alone.
    if (current_step >= HOME_ROW_STEP && current_step <= LAST_ROW_STEP &&
        !(current_step == HOME_ROW_STEP && sub_step == HOME_INTRO_SUB_STEP)) {
      EXPECT_EQ(key_count, plan_last_key(*find_step(current_step)->plan));
    }
    if (current_step >= FIRST_ROW_STEP && current_step <= LAST_ROW_STEP) {
      int phase = row_lessons[current_step - FIRST_ROW_STEP].lesson_phase;
      EXPECT_GE(phase, 0);
      EXPECT_LT(phase, ROW_PHASE_COUNT);
      EXPECT_EQ(labelled_rows(), phase < 6 ? find_step(current_step)->labels : 0)
          << "labels in phases 0..5 only";
    }
    if (current_step == HOME_ROW_STEP && sub_step == HOME_DRILL_SUB_STEP) {
      EXPECT_GE(home_drill_phase, 0);
      EXPECT_LT(home_drill_phase, HOME_DRILL_PHASES);
      if (home_drill_phase <= 4) {
        EXPECT_EQ(labelled_rows(), ROW_HOME);
      }
      if (home_drill_phase >= 6) {
        EXPECT_EQ(labelled_rows(), 0);
      }
    }
    if (current_step == HOME_ROW_STEP && sub_step == HOME_RUN_SUB_STEP) {
      EXPECT_EQ(labelled_rows(), 0);
    }
  }

  // The pixel near the bottom right corner of the key that a miss strikes
  // (a miss leaves the cursor, so it is still that key): after its key-up it
  // shows what the keyboard snapshot holds there.
  static COLORREF struck_key_corner() {
    const key_info& key = key_of(wrong_key());
    int right = key.column * quarter_width + keyboard_left + key_width - 3;
    int bottom = key.row * row_height + keyboard_top + row_height - 3;
    return platform_test::client_pixel(right, bottom);
  }

  // ---- actions ----

  void key(int vk) {
    platform_test::advance_clock(key_wait_ms);
    platform_test::key_down(vk);
    settle();
    platform_test::key_up(vk);
    settle();
  }
  void command(int command) {
    platform_test::choose_menu_item(command);
    settle();
  }
  // A key that is not the one expected now.
  static int wrong_key() { return current_key() == 'A' ? 'S' : 'A'; }
  void type(int n) {
    for (int i = 0; i < n; ++i) {
      int vk = current_key();
      if (vk == 0) {
        // Outside a practice phase the keys of a finished string do nothing.
        if (in_practice_phase()) {
          ADD_FAILURE() << "no key to type at " << where();
          return;
        }
        vk = 'J';
      }
      key(vk);
    }
  }
  void miss(int n) {
    for (int i = 0; i < n; ++i) key(wrong_key());
  }
  void run(int misses) {
    miss(misses);
    type(PRACTICE_LENGTH - practice_cursor);
  }
  void tick(int n) {
    for (int i = 0; i < n; ++i) {
      if (platform_test::fire_timer()) settle();
    }
  }
  // Through the practice-key dialog: the other set's radio button, then OK.
  void change_key_set() {
    int other = practice_key_set == KEYSET_ALL_KEYS ? KEYSET_LETTERS_DIGITS : KEYSET_ALL_KEYS;
    platform_test::script_next_dialog({other, 1});
    platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND);
    settle();
    EXPECT_EQ(practice_key_set, other);
  }
  void resize() {
    resized = !resized;
    platform_test::resize_client(resized ? 700 : 640, resized ? 520 : 480);
    settle();
  }

  // One action of the little language above.
  void act(const std::string& action) {
    clock = std::max(clock, platform_time()) + 1;
    platform_test::set_clock(clock);
    auto count = [&](const char* prefix) {
      std::string rest = action.substr(std::string(prefix).size());
      return rest.empty() ? 0 : std::stoi(rest);
    };
    misses_before = miss_counts_now();
    string_before = current_string();
    if (action == "S")
      key(KEY_SPACE);
    else if (action == "N")
      command(NEXT_COMMAND);
    else if (action == "P")
      command(PREVIOUS_COMMAND);
    else if (action == "keyset")
      change_key_set();
    else if (action == "resize")
      resize();
    else if (action.rfind("menu", 0) == 0)
      command(count("menu"));
    else if (action.rfind("run", 0) == 0)
      run(count("run"));
    else if (action.rfind("type", 0) == 0)
      type(count("type"));
    else if (action.rfind("miss", 0) == 0)
      miss(count("miss"));
    else if (action.rfind("tick", 0) == 0)
      tick(count("tick"));
    else
      ADD_FAILURE() << "unknown action " << action;
    check_invariants("after " + action);
  }
  void play(const std::string& actions) {
    std::istringstream words(actions);
    for (std::string a; words >> a;) act(a);
  }

  // The kind of string the last action left (see `made`).
  made last_string() const {
    practice_state now = current_string();
    int cursor = practice_cursor;
    std::array<int, PRACTICE_KEY_COUNT> misses_now = miss_counts_now();
    set_misses(misses_before);
    pr_string(true);
    practice_state weighted = current_string();
    pr_string(false);
    practice_state plain = current_string();
    for (int i = 0; i < PRACTICE_LENGTH; ++i) practice_string[i] = now[i];
    practice_cursor = cursor;
    set_misses(misses_now);
    bool any_miss = false;
    for (int i = 0; i <= key_count; ++i) any_miss = any_miss || misses_before[i] != 0;
    if (now == string_before) return made::kept;
    if (any_miss && now == weighted) return made::weighted;
    if (now == plain) return made::plain;
    return made::other;
  }

  temp_dir dir;
  int key_wait_ms = 0;

 private:
  static std::array<int, PRACTICE_KEY_COUNT> miss_counts_now() {
    std::array<int, PRACTICE_KEY_COUNT> m{};
    for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) m[i] = miss_counts[i];
    return m;
  }
  static void set_misses(const std::array<int, PRACTICE_KEY_COUNT>& m) {
    for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) miss_counts[i] = m[i];
  }

  long clock = START_CLOCK;
  bool resized = false;
  std::array<int, PRACTICE_KEY_COUNT> misses_before{};
  practice_state string_before{};
};

}  // namespace lesson_test
