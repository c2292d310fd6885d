// The symbols drill (記号の練習): the symbols a JIS keyboard types with
// Shift, on the row machine, typed through the scripted runner as a learner
// would; and a step added to the table of course steps, which reaches the
// menu, Next and Previous, the records and the statistics with no other
// change.
//
// Sections:
//   1. The drill through the runner
//   2. The guide on the keyboard
//   3. A step added to the table
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/course.h"
#include "lessons/result_line.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "records/recorder.h"
#include "records/store.h"
#include "resources/ids.h"
#include "stats/statistics_window.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

using zv_sjis::sjis_to_utf8;

// ---------------------------------------------------------------------------
// 1. The drill through the runner
// ---------------------------------------------------------------------------

constexpr long CLOCK = 1234567;
// What shifted_char_of may give for a key of the drill; the tests look characters up here, so the
// order does not matter.
const std::string SYMBOLS = "!\"#$%&'()=~|`{+*}<>?_";

// The drill's plain string at the clock, as the runner makes it: with the
// clock fixed every plain string of the run is this one.
std::vector<int> plain_symbol_keys(int key_set) {
  // The order counts: the course's table must be in use before find_step looks the drill up, and
  // the clock, key set and plan must be set before pr_string makes the string from them. These are
  // globals of the test process; the runner is a separate process and gets the same clock through
  // its script.
  use_course_steps();
  platform_test::set_clock(CLOCK);
  practice_key_set = key_set;
  use_key_plan(*find_step(SYMBOLS_STEP)->plan);
  pr_string(false);
  std::vector<int> keys;
  for (int entry : practice_string) keys.push_back(practice_vk(entry));
  return keys;
}

// Each key struck as a touch typist does: Shift held down, the key, Shift
// let go.
std::string with_shift(const std::vector<int>& keys) {
  // Key code 49, for example, becomes the three lines "down 16", "key 49", "up 16", where 16 is
  // the virtual key code of Shift. Shift is released after every key, so each one needs its own
  // press.
  std::string lines;
  for (int vk : keys) lines += "down 16\nkey " + std::to_string(vk) + "\nup 16\n";
  return lines;
}

// The centre of the prompt is its third byte, at index 2. A prompt shorter than two bytes makes
// substr throw, and one of exactly two gives an empty string.
std::string centre_of(const json& state) {
  return state["prompt_text"].as_string().substr(2, 1);
}

// One wrong stroke followed by the full string, so that the pass, the miss count and the confusion
// can all be checked on a single run.
TEST(symbols_drill, it_opens_with_the_word_game_and_asks_for_the_shifted_symbols_even_in_the_letters_set) {
  // Made with the letters setting on purpose: the string must match what the runner asks for,
  // although the run is recorded further down with all keys.
  const std::vector<int> keys = plain_symbol_keys(KEYSET_LETTERS_DIGITS);
  std::string script = "clock " + std::to_string(CLOCK) + "\nmenu 22\nstate\nkey 32\nstate\n";
  // The first key without Shift is a miss; then the whole string with it.
  script += "key " + std::to_string(keys[0]) + "\nstate\n" + with_shift(keys) + "state\nrecords\n";
  replay_options options;
  options.ini = "[nobody]\nStep=5\n";
  replay_result r = run_replay(script, options);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> s = r.states();
  // The snapshots are, in order: the introduction, the first stage after Space, the same stage
  // after the stroke without Shift, and the state after the whole string.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(s[0]["symbols_menu_enabled"].as_bool());
  EXPECT_EQ(s[0]["current_step"].as_int(), SYMBOLS_STEP);
  EXPECT_EQ(s[0]["symbols_phase"].as_int(), 0);
  EXPECT_EQ(s[1]["symbols_phase"].as_int(), 1);
  EXPECT_EQ(s[1]["key_count"].as_int(), 47);
  for (long entry : s[1]["practice_string"].as_int_vector()) {
    // An entry holds more than a key code, so practice_vk takes the code out before the shifted
    // character is looked up.
    char c = shifted_char_of(practice_vk(static_cast<int>(entry)));
    EXPECT_NE(SYMBOLS.find(c), std::string::npos) << "entry " << entry << " is not a symbol";
  }
  EXPECT_EQ(centre_of(s[1]), std::string(1, shifted_char_of(keys[0])));
  EXPECT_EQ(s[2]["practice_cursor"].as_int(), 0) << "the key without Shift did not count";
  EXPECT_EQ(s[3]["symbols_phase"].as_int(), 3) << "one miss in 30 passes the stage";
  // The same 5 the settings file started with: passing a stage of this drill unlocks nothing.
  EXPECT_EQ(s[3]["unlocked_step"].as_int(), 5);

  std::vector<json> runs = r.records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["kind"].as_string(), "drill");
  EXPECT_EQ(runs[0]["step"].as_int(), SYMBOLS_STEP);
  EXPECT_EQ(runs[0]["stage"].as_int(), 1);
  EXPECT_EQ(runs[0]["key_set"].as_int(), KEYSET_ALL_KEYS)
      << "the setting left it whole: its keys are symbols";
  // The 30 keys of the string plus the one stroke that missed.
  EXPECT_EQ(runs[0]["keys"].as_int(), 31);
  EXPECT_EQ(runs[0]["misses"].as_int(), 1);
  // The missing Shift is charged to the Shift a touch typist holds for it.
  ASSERT_EQ(runs[0]["confusions"].size(), 1u);
  // Key names are kept in Shift JIS while the runner prints UTF-8, so the name is converted before
  // the comparison. The Shift expected is the one of the hand that does not strike the key.
  EXPECT_EQ(runs[0]["confusions"][0][0].as_string(), sjis_to_utf8(key_name(shift_of_other_hand(keys[0]))));
  EXPECT_TRUE(runs[0]["passed"].as_bool());
}

TEST(symbols_drill, passed_to_its_end_it_opens_no_step_and_goes_back_to_its_introduction) {
  const std::vector<int> keys = plain_symbol_keys(KEYSET_ALL_KEYS);
  std::string script = "clock " + std::to_string(CLOCK) + "\nmenu 22\n";
  // Four rounds, each opened with Space: three drill stages and the timed one. The same keys serve
  // for all of them because the fixed clock gives the same string each time.
  for (int stage = 0; stage < 4; ++stage) script += "key 32\n" + with_shift(keys);
  // Ctrl with 80, the code of P, is the Previous shortcut. The first state is taken before it and
  // the second after it, which tells the drill's own return to its introduction from the step
  // back.
  script += "state\nctrl 80\nstate\nrecords\n";
  replay_options options;
  options.ini = "[nobody]\nStep=5\nSymbol=on\n";
  replay_result r = run_replay(script, options);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> s = r.states();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["current_step"].as_int(), SYMBOLS_STEP);
  EXPECT_EQ(s[0]["symbols_phase"].as_int(), 0);
  EXPECT_TRUE(s[0]["symbols_passed"].as_bool());
  EXPECT_EQ(s[0]["unlocked_step"].as_int(), 5);
  // rfind from position 0 returns 0 only when the text starts with this prefix. What follows the
  // prefix is not compared.
  EXPECT_EQ(s[0]["last_result"].as_string().rfind("前回：記号の練習 時間制限 ― 30打 ミス0回 ", 0), 0u)
      << s[0]["last_result"].as_string();
  EXPECT_EQ(s[1]["current_step"].as_int(), WORD_GAME_STEP) << "Previous on its introduction: the word game";
  // The settings file must not have moved on either, or the next start would open a further step.
  EXPECT_EQ(r.ini().find("Step=6"), std::string::npos) << r.ini();

  std::vector<json> runs = r.records();
  ASSERT_EQ(runs.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i]["step"].as_int(), SYMBOLS_STEP);
    EXPECT_EQ(runs[i]["kind"].as_string(), i < 3 ? "drill" : "timed");
    // Drill stages count from 1, so runs 0, 1 and 2 hold stages 1, 2 and 3; the timed run has no
    // stage number and stores 0.
    EXPECT_EQ(runs[i]["stage"].as_int(), i < 3 ? i + 1 : 0);
    EXPECT_EQ(runs[i]["keys"].as_int(), 30);
    EXPECT_TRUE(runs[i]["passed"].as_bool());
  }
}

TEST(symbols_drill, its_item_is_greyed_until_the_word_game_is_open) {
  replay_options options;
  options.ini = "[nobody]\nStep=4\n";
  // The item is tried in two ways, picked from the menu and sent as a bare command, since greying
  // an item does not by itself stop a posted command.
  replay_result r = run_replay("menu 22\ncommand 22\nstate\n", options);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_FALSE(r.last_state()["symbols_menu_enabled"].as_bool());
  EXPECT_NE(r.last_state()["current_step"].as_int(), SYMBOLS_STEP) << "neither chosen nor posted it enters";
}

// ---------------------------------------------------------------------------
// 2. The guide on the keyboard
// ---------------------------------------------------------------------------

TEST(symbols_drill, the_first_stage_lights_the_key_and_the_other_hands_shift_and_a_release_keeps_them) {
  temp_dir dir;
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=5\n");
  // The course's own handlers are needed here: the recording ones would leave the prompt and the
  // key flags untouched.
  start_program(dir.path(), course_table());
  ASSERT_TRUE(platform_test::choose_menu_item(SYMBOLS_COMMAND));
  settle();
  // Space leaves the introduction for the first stage, where the guide is shown.
  platform_test::key_down(KEY_SPACE);
  platform_test::key_up(KEY_SPACE);
  settle();
  // Kept in a variable so that the checks after the Shift release look at the same key as those
  // before it.
  int key = current_key();
  EXPECT_NE(SYMBOLS.find(std::string(prompt_text).substr(2, 1)), std::string::npos) << prompt_text;
  EXPECT_NE(key_of(key).flags & pressed_flag, 0);
  EXPECT_NE(key_of(key).flags & hand_flag, 0);
  EXPECT_NE(key_of(KEY_SHIFT).flags & pressed_flag, 0) << "the Shift for the key is lit";
  // Shift pressed and let go, as a learner does before the key: the guide
  // stays.
  platform_test::key_down(KEY_SHIFT);
  platform_test::key_up(KEY_SHIFT);
  settle();
  EXPECT_NE(key_of(KEY_SHIFT).flags & pressed_flag, 0);
  EXPECT_NE(key_of(key).flags & pressed_flag, 0);
  // Shift alone is no answer, so the string has not advanced.
  EXPECT_EQ(practice_cursor, 0);
  stop_program();
}

// ---------------------------------------------------------------------------
// 3. A step added to the table
// ---------------------------------------------------------------------------

constexpr int ADDED_STEP = 30;
constexpr int ADDED_COMMAND = 40;
// At namespace scope because added_step is a plain function and cannot carry state of its own.
std::vector<int> added_events;

// A lesson of one key: A, recorded as a drill's first stage.
void added_step(HDC, int event, int key) {
  // Noted before any branch acts, so events without a branch, such as EV_NEXT, are seen too. Next
  // therefore reaches the lesson and leaves the step as it is.
  added_events.push_back(event);
  if (event == EV_START) record_start({RUN_DRILL, ADDED_STEP, 1, NO_LEVEL, practice_key_set});
  if (event == EV_KEYDOWN) {
    // Every stroke is recorded against the expected A, but only A itself ends the run; a wrong key
    // leaves it open for another try.
    record_key('A', key);
    if (key == 'A') record_end(RUN_TYPED, true);
  }
  if (event == EV_PREV) prev_step();
}

TEST(course_table, a_row_added_reaches_the_menu_next_and_previous_the_records_and_the_statistics) {
  // A copy, so the course's own table stays unchanged for other tests. It is declared before the
  // start and lives to the end of the test, as the running program uses these rows.
  std::vector<course_step> rows(course_steps, course_steps + course_step_count);
  course_step added;
  added.id = ADDED_STEP;
  added.items[0] = {ADDED_COMMAND, SJ("追加の練習(&T)")};
  added.group = menu_group::drills;
  added.opens_at = HOME_ROW_STEP;
  added.back_to = WORD_GAME_STEP;
  added.handler = added_step;
  added.recorded = true;
  rows.push_back(added);

  temp_dir dir;
  platform_test::set_data_dir(dir.path());
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=5\n");
  start_program(dir.path(), rows);
  std::vector<std::string> items = platform_test::popup_items(0);
  ASSERT_GE(items.size(), 3u);
  // Counted from the end, so the check holds however many items come before: 終了 is last, one entry
  // stands between, and the added item is third from last.
  EXPECT_EQ(items[items.size() - 3], "追加の練習(&T)") << "after the symbols drill, before 終了";
  EXPECT_EQ(items.back(), "終了(&X)");

  // Drops whatever start-up may have sent, so front() below is the first event caused by the menu
  // choice.
  added_events.clear();
  ASSERT_TRUE(platform_test::choose_menu_item(ADDED_COMMAND));
  settle();
  EXPECT_EQ(current_step, ADDED_STEP);
  EXPECT_EQ(added_events.front(), EV_START);
  // A single right stroke makes the whole run, hence the one key and no misses in the status text.
  platform_test::key_down('A');
  platform_test::key_up('A');
  settle();
  EXPECT_EQ(sjis_to_utf8(platform_test::status_text()).rfind("前回：追加の練習 練習1 ― 1打 ミス0回", 0), 0u)
      << sjis_to_utf8(platform_test::status_text());
  std::vector<std::string> shown = statistics_selections();
  // The statistics list takes the name without the menu's "(&T)" mnemonic, and the added step
  // comes last in it.
  EXPECT_EQ(shown.back(), "追加の練習");

  // Emptied again so that the counts below cover only the two menu choices that follow.
  added_events.clear();
  EXPECT_TRUE(platform_test::choose_menu_item(NEXT_COMMAND));
  settle();
  EXPECT_EQ(current_step, ADDED_STEP) << "Next is the lesson's: nothing follows it";
  EXPECT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));
  settle();
  EXPECT_EQ(current_step, WORD_GAME_STEP) << "Previous at its start: the step its row names";
  // Exactly one event per choice shows that the lesson itself was asked, and asked once. The step
  // back then came from its call to prev_step.
  EXPECT_EQ(std::count(added_events.begin(), added_events.end(), EV_NEXT), 1);
  EXPECT_EQ(std::count(added_events.begin(), added_events.end(), EV_PREV), 1);
  stop_program();

  int stored = 0;
  // Opened after stop_program, so the count comes from what the finished program left in the store
  // and not from its memory.
  auto store = records_store::open(records_default_path(), nullptr);
  ASSERT_NE(store, nullptr);
  store->for_each_run(false, [&](const run_record& run) {
    stored += run.step == ADDED_STEP ? 1 : 0;
    return true;
  });
  // One start and one A make one run; Next and Previous must not have added another under this
  // step.
  EXPECT_EQ(stored, 1);
}

}  // namespace
