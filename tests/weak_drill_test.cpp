// The weak-key drill (苦手なキーの練習): on a made-up history through the
// runner, as a learner meets it; and in-process, when it opens, how it
// takes keys struck with Shift, its misses, its result and its navigation.
//
// Sections:
//   1. On a made-up history, through the runner
//   2. In-process: opening, Shift, misses, the result, Next and Previous
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/course.h"
#include "lessons/japanese.h"
#include "lessons/japanese_words.h"
#include "lessons/weak_keys.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/weak_text.h"
#include "records/recorder.h"
#include "records/store.h"
#include "records/weak_keys.h"
#include "resources/ids.h"
#include "stats/statistics_window.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"
#include "tools/history.h"

namespace {

using zv_sjis::sjis_to_utf8;

// ---------------------------------------------------------------------------
// 1. On a made-up history, through the runner
// ---------------------------------------------------------------------------

constexpr const char* CLOCK = "clock 1766228400\n";

void write_made_up_history(const std::string& path, int runs) {
  auto store = records_store::open(path, nullptr);
  ASSERT_NE(store, nullptr);
  history_plan plan;
  plan.runs = runs;
  plan.days = 40;
  ASSERT_TRUE(write_history(*store, plan));
}

// The keys the history misses most, by miss rate over the keys pressed at
// least 20 times, as a person would work them out from its rows: of the
// keys the drill can practise with every key set (the "_" key is never
// practised), without the Japanese course's keys, which type kana.
std::vector<std::string> most_missed_keys(const std::string& path, int count) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT k.vk, sum(k.presses) AS p, sum(k.misses) AS m FROM run_keys k JOIN runs r ON "
                     "r.id = k.run WHERE r.kind <> 'japanese' GROUP BY k.vk HAVING p >= 20 "
                     "ORDER BY m * 1.0 / (p + m) DESC",
                     -1, &s, nullptr);
  int saved = practice_key_set;
  practice_key_set = KEYSET_ALL_KEYS;
  std::vector<std::string> names;
  while (sqlite3_step(s) == SQLITE_ROW && static_cast<int>(names.size()) < count) {
    int vk = sqlite3_column_int(s, 0);
    if (is_weak_drill_key(vk)) names.push_back(sjis_to_utf8(key_name(vk)));
  }
  practice_key_set = saved;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return names;
}

// A UTF-8 text split into its characters.
std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// The key named so (as per_key names it) and the character the drill shows
// for it unshifted (UTF-8).
int key_named(const std::string& name) {
  for (int i = 0; i < key_name_count; ++i) {
    if (sjis_to_utf8(key_names[i].name) == name) return key_names[i].code;
  }
  return 0;
}

std::string shown_character(const std::string& name) {
  return sjis_to_utf8(std::string(1, vk_to_char(key_named(name))));
}

// The practice key that shows the character unshifted.
int key_of_shown(const std::string& c) {
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (sjis_to_utf8(std::string(1, practice_char(i))) == c) return practice_vk(i);
  }
  return c == " " ? KEY_SPACE : 0;
}

TEST(weak_drill, on_a_made_up_history_it_practises_the_keys_missed_most_and_records_a_weak_run) {
  temp_dir data;
  std::string db = data.file("records.sqlite3");
  write_made_up_history(db, 1500);
  std::vector<std::string> six = most_missed_keys(db, 6);
  ASSERT_EQ(six.size(), 6u);

  // Every key, as the history's learner types them.
  replay_options o;
  o.ini = "[nobody]\nStep=5\nSymbol=on\n";
  o.arguments = {"--data-dir", data.path()};
  replay_result r = run_replay(std::string(CLOCK) + "state\nmenu 23\nstate\nkey 32\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE(states[0]["weak_keys"].as_string_vector().empty());
  std::vector<std::string> weak = states[1]["weak_keys"].as_string_vector();
  ASSERT_GE(weak.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(std::find(six.begin(), six.end(), weak[i]), six.end()) << weak[i] << " is not among the six";
  }
  const json& running = states[2];
  EXPECT_EQ(running["current_step"].as_int(), WEAK_KEYS_STEP);
  EXPECT_EQ(running["weak_cursor"].as_int(), 0);
  std::vector<std::string> text = characters(running["weak_text"].as_string());
  ASSERT_GE(text.size(), 40u);
  std::set<std::string> weak_shown;
  for (const std::string& name : weak) weak_shown.insert(shown_character(name));
  long weak_entries =
      std::count_if(text.begin(), text.end(), [&](const std::string& c) { return weak_shown.count(c) > 0; });
  EXPECT_GE(weak_entries * 2, static_cast<long>(text.size())) << running["weak_text"].as_string();
  EXPECT_EQ(running["prompt_text"].as_string(), "  " + text[0] + "  ");

  // The same second gives the same text: typed through, a key each 300 ms.
  std::string typing = std::string(CLOCK) + "menu 23\nkey 32\n";
  for (const std::string& c : text) typing += "wait 300\nkey " + std::to_string(key_of_shown(c)) + "\n";
  replay_result typed = run_replay(typing + "state\nrecords\n", o);
  ASSERT_EQ(typed.exit_status, 0) << typed.errors;
  const json last = typed.records().back();  // a copy: records() gives a new list
  EXPECT_EQ(last["kind"].as_string(), "weak");
  EXPECT_EQ(last["step"].as_int(), WEAK_KEYS_STEP);
  EXPECT_EQ(last["keys"].as_int(), static_cast<long>(text.size()));
  EXPECT_EQ(last["ended"].as_string(), "typed");
  EXPECT_TRUE(last["passed"].as_bool());
  EXPECT_EQ(typed.last_state()["weak_cursor"].as_int(), static_cast<long>(text.size()));
  EXPECT_EQ(typed.last_state()["last_result"].as_string(),
            "前回：苦手なキーの練習 ― " + std::to_string(text.size()) + "打 ミス0回 200打/分 合格");
}

// ---------------------------------------------------------------------------
// 2. In-process
// ---------------------------------------------------------------------------

// A drill run written to the records file in the configuration folder
// (where the program keeps its records in the tests): one key's right
// presses and misses, 300 ms a press.
void write_drill_run(const std::string& config_dir, int vk, int presses, int misses) {
  auto store = records_store::open(config_dir + "/records.sqlite3", nullptr);
  ASSERT_NE(store, nullptr);
  run_record run;
  run.kind = RUN_DRILL;
  run.step = 1;
  run.stage = 1;
  run.ended = RUN_TYPED;
  run.keys = presses + misses;
  run.misses = misses;
  run.key_count = 1;
  run.per_key[0] = run_key_stat{static_cast<std::uint8_t>(vk), static_cast<std::uint32_t>(presses),
                                static_cast<std::uint32_t>(misses), static_cast<std::uint32_t>(presses),
                                static_cast<std::uint64_t>(presses) * 300};
  ASSERT_TRUE(store->write(run, nullptr));
}

// Drill runs of A: `presses` right presses, a miss in ten.
void write_drill_runs(const std::string& config_dir, int presses) {
  write_drill_run(config_dir, 'A', presses, presses / 10);
}

class weak_drill_program : public testing::Test {
 protected:
  void start(const std::string& ini, int presses) {
    write_file(config_.file("ZORVAN.INI"), ini);
    if (presses > 0) write_drill_runs(config_.path(), presses);
    start_program(config_.path(), course_table());
  }
  void TearDown() override { stop_program(); }

  void press(int vk) {
    platform_test::key_down(vk);
    settle();
    platform_test::key_up(vk);
    settle();
  }
  void press_shifted(int vk) {
    platform_test::key_down(static_cast<int>(VK_LSHIFT));
    settle();
    press(vk);
    platform_test::key_up(static_cast<int>(VK_LSHIFT));
    settle();
  }
  void begin(int centre = 0) {
    if (centre != 0) centre_next_weak_drill_on(centre);
    ASSERT_TRUE(platform_test::choose_menu_item(WEAK_KEYS_COMMAND));
    settle();
    ASSERT_EQ(current_step, WEAK_KEYS_STEP);
    press(KEY_SPACE);
    ASSERT_EQ(weak_drill_phase(), WEAK_PRACTICE);
  }
  // The text's next key as asked, with its Shift when it wants one.
  void type_next() {
    if (asked().shifted) {
      press_shifted(asked().vk);
    } else {
      press(asked().vk);
    }
  }
  static const text_key& asked() {
    return weak_drill_entries()[static_cast<std::size_t>(weak_drill_cursor())];
  }
  static const run_key_stat* stat_of(int vk) {
    const run_record& run = record_current();
    for (int i = 0; i < run.key_count; ++i) {
      if (run.per_key[i].vk == vk) return &run.per_key[i];
    }
    return nullptr;
  }

  temp_dir config_;
};

// Greyed until the records hold 100 right presses and a key pressed 20
// times; a run that brings them there opens it as soon as it is written.
TEST_F(weak_drill_program, it_opens_once_the_records_can_tell_a_weak_key) {
  start("[nobody]\nStep=1\n", 95);
  EXPECT_TRUE(menu_item_greyed(WEAK_KEYS_COMMAND));
  EXPECT_FALSE(platform_test::choose_menu_item(WEAK_KEYS_COMMAND));
  ASSERT_TRUE(platform_test::choose_menu_item(HOME_ROW_STEP));
  settle();
  press(KEY_SPACE);
  for (int i = 0; i < 4; ++i) press(current_key());
  EXPECT_TRUE(menu_item_greyed(WEAK_KEYS_COMMAND)) << "99 presses, the run still open";
  press(current_key());
  ASSERT_TRUE(platform_test::choose_menu_item(HOME_ROW_STEP));  // the run is left, and written
  settle();
  EXPECT_FALSE(menu_item_greyed(WEAK_KEYS_COMMAND));
}

// A weak Shift: the text asks for right-hand keys struck with the left
// Shift, lit beside them. Shift alone strikes nothing; the key without it
// is a miss charged to that Shift, red, with the miss sound; with it the
// text goes on and the Shift counts a right press.
TEST_F(weak_drill_program, a_key_struck_with_shift_wants_the_other_hands_shift) {
  start("[nobody]\nStep=1\nSound=on\n", 200);
  begin(static_cast<int>(VK_LSHIFT));
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{static_cast<int>(VK_LSHIFT)});
  while (!asked().shifted) type_next();
  int key = asked().vk, at = weak_drill_cursor();
  EXPECT_GT(key_of(key).finger, 4) << "a key of the right hand";
  EXPECT_TRUE((key_of(KEY_SHIFT).flags & pressed_flag) != 0) << "its Shift lit";
  EXPECT_EQ(prompt_text[2], shifted_char_of(key));

  std::size_t sounds = platform_test::sounds_played().size();
  int misses = record_current().misses;
  press(key);
  EXPECT_EQ(weak_drill_cursor(), at);
  EXPECT_EQ(record_current().misses, misses + 1);
  ASSERT_NE(stat_of(static_cast<int>(VK_LSHIFT)), nullptr);
  EXPECT_EQ(stat_of(static_cast<int>(VK_LSHIFT))->misses, 1u);
  EXPECT_EQ(platform_test::sounds_played().size(), sounds + 1);

  platform_test::key_down(static_cast<int>(VK_LSHIFT));
  settle();
  EXPECT_EQ(record_current().misses, misses + 1) << "Shift alone is no miss";
  platform_test::key_down(key);
  settle();
  EXPECT_EQ(weak_drill_cursor(), at + 1);
  EXPECT_EQ(stat_of(static_cast<int>(VK_LSHIFT))->presses, 1u);
  platform_test::key_up(key);
  platform_test::key_up(static_cast<int>(VK_LSHIFT));
  settle();

  // A wrong key is lit red until it is let go.
  int wrong = asked().vk == 'Q' ? 'W' : 'Q';
  platform_test::key_down(wrong);
  settle();
  EXPECT_TRUE((key_of(wrong).flags & pressed_flag) != 0);
  EXPECT_EQ(platform_test::sounds_played().size(), sounds + 2);
  platform_test::key_up(wrong);
  settle();
  EXPECT_FALSE((key_of(wrong).flags & pressed_flag) != 0);
}

// Typed through, the result sets the records beside the run for each key;
// Space chooses again. Next in a run shows what was typed so far; Previous
// at the start goes to the word game once it is open.
TEST_F(weak_drill_program, the_result_compares_each_key_and_next_and_previous_move_as_a_learner_expects) {
  start("[nobody]\nStep=5\n", 200);
  begin();
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{'A'});
  while (weak_drill_phase() == WEAK_PRACTICE) type_next();
  EXPECT_EQ(weak_drill_phase(), WEAK_RESULT);
  EXPECT_EQ(record_current().kind, RUN_WEAK);
  EXPECT_TRUE(record_current().passed);
  const run_key_stat* a = stat_of('A');
  ASSERT_NE(a, nullptr);
  key_total before{'A', 200, 20, 200, 60000},
      now{'A', a->presses, a->misses, a->timed, static_cast<std::int64_t>(a->total_ms)};
  EXPECT_NE(sjis_to_utf8(weak_drill_message()).find(sjis_to_utf8(weak_key_result_line('A', &before, &now))),
            std::string::npos)
      << sjis_to_utf8(weak_drill_message());

  press(KEY_SPACE);
  EXPECT_EQ(weak_drill_phase(), WEAK_INTRO);
  EXPECT_EQ(sjis_to_utf8(weak_drill_message()).rfind("今回の苦手なキー：A\n", 0), 0u);
  press(KEY_SPACE);
  type_next();
  ASSERT_TRUE(platform_test::choose_menu_item(NEXT_COMMAND));
  settle();
  EXPECT_EQ(weak_drill_phase(), WEAK_RESULT);
  EXPECT_EQ(record_current().ended, RUN_LEFT);
  ASSERT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));
  settle();
  EXPECT_EQ(weak_drill_phase(), WEAK_INTRO);
  ASSERT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));
  settle();
  EXPECT_EQ(current_step, WORD_GAME_STEP);
}

// 英字と数字のみ chosen while a symbol key is practised, whether the records
// chose it or the statistics window asked for it: the drill goes back to
// its introduction with keys the set allows, and asks for no symbol.
TEST_F(weak_drill_program, a_key_set_without_symbols_takes_them_out_of_a_drill_under_way) {
  start("[nobody]\nStep=5\nSymbol=on\n", 200);
  write_drill_run(config_.path(), 187, 30, 10);  // ;, missed a quarter of the time
  for (int centre : {0, 187}) {
    SCOPED_TRACE(centre);
    practice_key_set = KEYSET_ALL_KEYS;
    begin(centre);
    ASSERT_EQ(weak_drill_keys().front(), 187);
    type_next();
    platform_test::script_next_dialog({KEYSET_LETTERS_DIGITS, OK_BUTTON});
    ASSERT_TRUE(platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND));
    settle();
    ASSERT_EQ(practice_key_set, KEYSET_LETTERS_DIGITS);
    EXPECT_EQ(weak_drill_phase(), WEAK_INTRO);
    EXPECT_EQ(weak_drill_keys(), std::vector<int>{'A'});
    press(KEY_SPACE);
    ASSERT_EQ(weak_drill_phase(), WEAK_PRACTICE);
    for (const text_key& k : weak_drill_entries()) EXPECT_TRUE(is_weak_drill_key(k.vk)) << k.vk;
  }
}

TEST_F(weak_drill_program, previous_at_the_start_stays_while_the_word_game_is_closed) {
  start("[nobody]\nStep=2\n", 200);
  ASSERT_TRUE(platform_test::choose_menu_item(WEAK_KEYS_COMMAND));
  settle();
  ASSERT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));
  settle();
  EXPECT_EQ(current_step, WEAK_KEYS_STEP);
  EXPECT_EQ(weak_drill_phase(), WEAK_INTRO);
  press(KEY_SPACE);
  EXPECT_EQ(weak_drill_phase(), WEAK_PRACTICE) << "the introduction still takes Space";
}

// The statistics window's button starts the drill on the records' choice; a
// double-click on a key of its heat map, on that key; a key the drill cannot
// practise, nothing. The menu's own start goes back to the records' choice.
TEST_F(weak_drill_program, the_statistics_window_starts_the_drill_on_its_choice_or_on_a_key) {
  start("[nobody]\nStep=1\n", 200);
  open_statistics_window(main_window, records_path());
  ASSERT_TRUE(press_weak_keys_button());
  settle();
  EXPECT_EQ(current_step, WEAK_KEYS_STEP);
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{'A'});
  ASSERT_TRUE(double_click_heat_map_key('P'));
  settle();
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{'P'});
  EXPECT_EQ(weak_drill_phase(), WEAK_INTRO);
  ASSERT_TRUE(double_click_heat_map_key(13));  // Enter
  settle();
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{'P'});
  ASSERT_TRUE(platform_test::choose_menu_item(WEAK_KEYS_COMMAND));
  settle();
  EXPECT_EQ(weak_drill_keys(), std::vector<int>{'A'});
  close_statistics_window();
}

TEST_F(weak_drill_program, the_statistics_windows_button_is_greyed_until_the_drill_opens) {
  start("[nobody]\nStep=1\n", 50);
  open_statistics_window(main_window, records_path());
  EXPECT_FALSE(press_weak_keys_button());
  EXPECT_TRUE(double_click_heat_map_key('A'));
  settle();
  EXPECT_NE(current_step, WEAK_KEYS_STEP);
  close_statistics_window();
}

// A run of the Japanese course by romaji input that typed these kana.
run_record romaji_run(std::vector<run_kana_stat> kana) {
  run_record run;
  run.kind = RUN_JAPANESE;
  run.step = JAPANESE_STEP;
  run.key_set = KEY_SET_ROMAJI;
  run.ended = RUN_TYPED;
  std::sort(kana.begin(), kana.end(),
            [](const run_kana_stat& a, const run_kana_stat& b) { return a.kana < b.kana; });
  for (const run_kana_stat& k : kana) run.per_kana[run.kana_count++] = k;
  return run;
}

// The window's line of weakest kana for each input method, worst first.
TEST(weak_kana, the_statistics_list_the_weakest_kana_of_each_input_method) {
  temp_dir dir;
  auto store = records_store::open(dir.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  const std::uint16_t shi = 0x82B5, ka = 0x82A9, tsu = 0x82C2;  // し か つ
  ASSERT_TRUE(store->write(
      romaji_run({{ka, 30, 0, 30, 9000}, {shi, 30, 10, 30, 9000}, {tsu, 30, 5, 30, 9000}}), nullptr));
  EXPECT_EQ(weakest_kana_line(*store, KEY_SET_ROMAJI), "ローマ字入力：し つ か");
  EXPECT_EQ(weakest_kana_line(*store, KEY_SET_KANA), "かな入力：まだ記録がありません");
}

// A kana typed `presses` times right, missed `misses` times, each press
// taking `keys` keys at `ms_per_key`; keys 0 for a run recorded before
// the keys were counted.
run_kana_stat kana_typed(std::uint16_t kana, int presses, int misses, int keys, int ms_per_key) {
  auto n = static_cast<std::uint32_t>(presses);
  std::uint32_t timed_keys = n * static_cast<std::uint32_t>(keys > 0 ? keys : 1);
  return run_kana_stat{kana,
                       n,
                       static_cast<std::uint32_t>(misses),
                       n,
                       static_cast<std::uint64_t>(timed_keys) * static_cast<std::uint64_t>(ms_per_key),
                       keys > 0 ? timed_keys : 0};
}

// A kana is weighed by its time a key, whatever the keys it takes: し by
// shi (three keys) at the usual pace is not slow, う (one key) not quick.
TEST(weak_kana, the_kana_are_ranked_by_their_misses_and_their_time_a_key) {
  const std::uint16_t u = 0x82A4, shi = 0x82B5, nu = 0x82CA;  // う し ぬ
  // The rest at two keys a kana, 200 ms a key, missed 5%.
  auto with_the_rest = [](std::vector<run_kana_stat> kana) {
    for (std::uint16_t other : {0x82A9, 0x82BD, 0x82C8, 0x82CD, 0x82DC})  // か た な は ま
      kana.push_back(kana_typed(other, 95, 5, 2, 200));
    return kana;
  };
  struct ranking_case {
    const char* what;
    std::vector<run_kana_stat> kana;
    std::vector<int> weakest;
  };
  const ranking_case cases[] = {
      {"し and う at one pace a key: う, missed more, is weaker",
       with_the_rest({kana_typed(shi, 77, 23, 3, 200), kana_typed(u, 66, 34, 1, 200)}),
       {u, shi}},
      {"a kana slow a key is weak though never missed",
       with_the_rest({kana_typed(nu, 100, 0, 2, 400), kana_typed(shi, 92, 8, 3, 200)}),
       {nu, shi}},
      {"a slow う of a run that did not count its keys is not weak for its time",
       with_the_rest({kana_typed(u, 100, 0, 0, 2000), kana_typed(shi, 92, 8, 0, 200)}),
       {shi, 0x82A9}},
  };
  for (const ranking_case& c : cases) {
    temp_dir dir;
    auto store = records_store::open(dir.file("records.sqlite3"), nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->write(romaji_run(c.kana), nullptr));
    EXPECT_EQ(weakest_kana(*store, KEY_SET_ROMAJI, 2), c.weakest) << c.what;
  }
}

// The Japanese course's introduction offers runs rich in the method's
// weakest kana (W) beside its usual runs (Space).
TEST(weak_kana, w_on_the_introduction_starts_runs_of_phrases_rich_in_the_weakest_kana) {
  temp_dir folder, config;
  char* here = getcwd(nullptr, 0);
  std::string previous = here;
  free(here);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  write_file(folder.file(OWN_WORD_LIST), "いぬ\nぬの\nさか\nたこ\nかに\nうし\n");
  write_file(config.file("ZORVAN.INI"), "[nobody]\nStep=5\n");
  {
    auto store = records_store::open(config.file("records.sqlite3"), nullptr);
    ASSERT_NE(store, nullptr);
    // ぬ and の missed often; ら to ん, which none of the list's words holds,
    // typed well.
    const std::uint16_t nu = 0x82CA, no = 0x82CC;
    std::vector<run_kana_stat> kana = {{nu, 30, 15, 30, 9000}, {no, 30, 10, 30, 9000}};
    for (std::uint16_t fine = 0x82E7; fine <= 0x82F1; ++fine)
      kana.push_back({fine, 30, 0, 30, 9000});  // ら .. ん
    ASSERT_TRUE(store->write(romaji_run(kana), nullptr));
  }
  reset_japanese_state();
  start_program(config.path(), course_table());
  ASSERT_TRUE(platform_test::choose_menu_item(JAPANESE_ROMAJI_COMMAND));
  settle();
  ASSERT_EQ(ja.weak_kana.size(), static_cast<std::size_t>(WEAK_KANA_PRACTISED));
  EXPECT_EQ(ja.weak_kana[0], 0x82CA);
  EXPECT_EQ(ja.weak_kana[1], 0x82CC);
  auto all_hold_nu = [] {
    for (const japanese_phrase& p : ja.phrases) {
      std::string reading = sjis_to_utf8(p.reading);
      if (reading.find("ぬ") == std::string::npos && reading.find("の") == std::string::npos) return false;
    }
    return !ja.phrases.empty();
  };
  platform_test::key_down(WEAK_KANA_KEY);
  settle();
  platform_test::key_up(WEAK_KANA_KEY);
  settle();
  ASSERT_EQ(ja.state, JA_RUNNING);
  EXPECT_TRUE(all_hold_nu());
  EXPECT_EQ(record_current().kind, RUN_JAPANESE) << "a Japanese run like the others";
  ASSERT_TRUE(platform_test::choose_menu_item(PREVIOUS_COMMAND));  // back to the introduction
  settle();
  ASSERT_EQ(ja.state, JA_INTRO);
  platform_test::key_down(KEY_SPACE);
  settle();
  platform_test::key_up(KEY_SPACE);
  settle();
  ASSERT_EQ(ja.state, JA_RUNNING);
  EXPECT_FALSE(all_hold_nu()) << "Space: the usual runs";
  stop_program();
  reset_japanese_state();
  EXPECT_EQ(chdir(previous.c_str()), 0);
}

}  // namespace
