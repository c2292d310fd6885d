// Every run the lessons give the recorder: drills, timed runs and the word
// game, passed, failed, stopped, out of time and left, each the record of
// exactly what was typed, written when it ends, and shown on the result line.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lessons/course.h"
#include "lessons/result_line.h"
#include "lessons/word_game.h"
#include "platform/sjis.h"
#include "records/recorder.h"
#include "records/store.h"
#include "resources/ids.h"
#include "support/lesson_driver.h"

namespace {

using zv_sjis::sjis_to_utf8;

using lesson_test::lesson_driver;

// Simulated wait before each key press, which makes the expected durations exact arithmetic: a run
// starts at its start key, the next action begins on the following second, and each key lands 100
// ms after the one before. A Space start and 32 keys make 900 + 3200 = 4100 ms.
constexpr int KEY_WAIT_MS = 100;
constexpr int ACTION_MS = 1000;  // each action of the driver starts on the next second
// A run starts at the key-down of its Space (one key wait into its action),
// or at once with the menu's Next.
constexpr int BY_SPACE = ACTION_MS - KEY_WAIT_MS;
// Next starts its run at the very beginning of its action, so a full second passes before the next
// one: 30 keys after it end at 1000 + 3000 = 4000 ms.
constexpr int BY_NEXT = ACTION_MS;

// Reads the runs back through its own opening of the database, so the tests look at what was
// written. Each record is copied to outlive the callback. The scenario with two runs relies on the
// oldest coming first. A store that cannot be opened gives an empty list, which the size checks
// catch wherever a run is expected.
std::vector<std::unique_ptr<run_record>> stored_runs() {
  std::vector<std::unique_ptr<run_record>> runs;
  auto store = records_store::open(records_path(), nullptr);
  if (store == nullptr) return runs;
  store->for_each_run(true, [&](const run_record& r) {
    runs.push_back(std::make_unique<run_record>(r));
    return true;
  });
  return runs;
}

// The table rows fill this by position, so the order of the fields matters. keys includes the
// misses: a whole string of 30 typed with two misses has 32 keys.
struct expected_run {
  run_kind kind;
  int step, stage;
  int keys, misses;
  run_ending ended;
  bool passed;
  long duration_ms;
};

// What every record holds together: its keys are its per-key presses and
// misses, and its misses are its confusions.
void expect_consistent(const run_record& r) {
  long presses = 0, misses = 0, confused = 0;
  for (int i = 0; i < r.key_count; ++i) {
    presses += r.per_key[i].presses;
    misses += r.per_key[i].misses;
  }
  for (int i = 0; i < r.confusion_count; ++i) confused += r.confusions[i].count;
  // presses counts the right presses alone: 32 keys with 2 misses must give 30 presses, 2 misses
  // charged to the asked keys and 2 confusions.
  EXPECT_EQ(presses, r.keys - r.misses);
  EXPECT_EQ(misses, r.misses);
  EXPECT_EQ(confused, r.misses);
}

// actions is a script of words for the driver: run2 types the whole string with two misses in it,
// miss7 presses seven wrong keys, type3 three right ones, and tick30 gives thirty timer ticks.
// runs lists the expected records, oldest first; an empty list means that nothing may be stored.
struct scenario {
  const char* name;
  int unlocked, step;
  const char* actions;
  std::vector<expected_run> runs;
};

TEST(lesson_records, every_run_of_the_drills_is_recorded_as_it_ended) {
  // Where a duration stops depends on the ending. A run that is left stops at its last key: in "S
  // miss1 type3 N" that is 900 + 1000 + 300 = 2200 ms, although Next comes at 2900. A run out of
  // time stops at the tick action, and the ticks do not move the clock: after "S type3" that is
  // 1900 ms, although thirty seconds were counted.
  const scenario scenarios[] = {
      {"home row stage 1 passed",
       1,
       1,
       "S run2",
       {{RUN_DRILL, 1, 1, 32, 2, RUN_TYPED, true, BY_SPACE + 32 * KEY_WAIT_MS}}},
      {"home row stage 1 failed",
       1,
       1,
       "S run5",
       {{RUN_DRILL, 1, 1, 35, 5, RUN_TYPED, false, BY_SPACE + 35 * KEY_WAIT_MS}}},
      {"home row stage 3 stopped by the seventh miss",
       1,
       1,
       "S N N N N miss7",
       {{RUN_DRILL, 1, 3, 7, 7, RUN_STOPPED, false, BY_NEXT + 7 * KEY_WAIT_MS}}},
      {"home row timed run out of time",
       1,
       1,
       "S N N N N N S type3 tick30",
       {{RUN_TIMED, 1, 0, 3, 0, RUN_TIME_UP, false, ACTION_MS + BY_SPACE}}},
      {"home row timed run passed",
       1,
       1,
       "S N N N N N S run4",
       {{RUN_TIMED, 1, 0, 34, 4, RUN_TYPED, true, BY_SPACE + 34 * KEY_WAIT_MS}}},
      {"home row left with Next",
       1,
       1,
       "S miss1 type3 N",
       {{RUN_DRILL, 1, 1, 4, 1, RUN_LEFT, false, ACTION_MS + BY_SPACE + 3 * KEY_WAIT_MS}}},
      {"home row timed run left with Previous",
       1,
       1,
       "S N N N N N S type2 P",
       {{RUN_TIMED, 1, 0, 2, 0, RUN_LEFT, false, BY_SPACE + 2 * KEY_WAIT_MS}}},
      {"upper row stage 2 failed",
       2,
       2,
       "S N N run5",
       {{RUN_DRILL, 2, 2, 35, 5, RUN_TYPED, false, BY_NEXT + 35 * KEY_WAIT_MS}}},
      {"upper row timed drill passed",
       2,
       2,
       "S N N N N N N run1",
       {{RUN_TIMED, 2, 0, 31, 1, RUN_TYPED, true, BY_NEXT + 31 * KEY_WAIT_MS}}},
      {"lower row timed drill out of time",
       3,
       3,
       "S N N N N N N type5 tick30",
       {{RUN_TIMED, 3, 0, 5, 0, RUN_TIME_UP, false, ACTION_MS + BY_NEXT}}},
      {"number row stage 3 passed",
       4,
       4,
       "S N N N N run0",
       {{RUN_DRILL, 4, 3, 30, 0, RUN_TYPED, true, BY_NEXT + 30 * KEY_WAIT_MS}}},
      {"another step chosen from the menu",
       2,
       2,
       "S type2 menu1",
       {{RUN_DRILL, 2, 1, 2, 0, RUN_LEFT, false, BY_SPACE + 2 * KEY_WAIT_MS}}},
      {"the key set changed: the run is left and a new one starts",
       2,
       2,
       "S type2 keyset type1 N",
       {{RUN_DRILL, 2, 1, 2, 0, RUN_LEFT, false, BY_SPACE + 2 * KEY_WAIT_MS},
        {RUN_DRILL, 2, 1, 1, 0, RUN_LEFT, false, ACTION_MS + KEY_WAIT_MS}}},
      {"stages passed through without a key are not runs", 1, 1, "S N N N N N", {}},
  };
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // The size check below holds only if each new driver starts with no runs stored.
    lesson_driver d(s.unlocked, s.step);
    d.key_wait_ms = KEY_WAIT_MS;
    d.play(s.actions);
    auto runs = stored_runs();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(runs.size(), s.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const run_record& r = *runs[i];
      const expected_run& e = s.runs[i];
      EXPECT_EQ(r.kind, e.kind);
      EXPECT_EQ(r.step, e.step);
      EXPECT_EQ(r.stage, e.stage);
      EXPECT_EQ(r.keys, e.keys);
      EXPECT_EQ(r.misses, e.misses);
      EXPECT_EQ(r.ended, e.ended);
      EXPECT_EQ(r.passed, e.passed);
      EXPECT_EQ(r.duration_ms, e.duration_ms);
      EXPECT_EQ(r.level, NO_LEVEL);
      // Right keys per minute, rounded down: 30 right keys in 4100 ms give 1800000 / 4100 = 439. A
      // run without duration has speed 0 instead of a division by zero.
      EXPECT_EQ(r.speed, r.duration_ms > 0 ? (r.keys - r.misses) * 60000 / r.duration_ms : 0);
      expect_consistent(r);
    }
    // The key set scenario is the one with two runs, and its second run must carry the other key
    // set. Another scenario with two runs would be held to the same rule.
    if (s.runs.size() == 2) {
      EXPECT_EQ(runs[1]->key_set,
                runs[0]->key_set == KEYSET_ALL_KEYS ? KEYSET_LETTERS_DIGITS : KEYSET_ALL_KEYS);
    }
  }
}

// The per-key figures and the confusions of one run, key by key, against
// the string that was typed and the wrong keys pressed.
TEST(lesson_records, a_drill_run_records_each_key_of_its_string_and_each_wrong_key) {
  lesson_driver d(1, 1);
  d.key_wait_ms = KEY_WAIT_MS;
  d.play("S");
  std::map<int, run_key_stat> expected;
  std::map<std::pair<int, int>, int> confusions;
  for (int i = 0; i < PRACTICE_LENGTH; ++i) {
    int vk = practice_vk(practice_string[i]);
    if (i % 10 == 0) {
      // A Shift struck in a drill is a miss, recorded as the Shift it was.
      int wrong = i == 20 ? static_cast<int>(VK_RSHIFT) : lesson_driver::wrong_key();
      confusions[{vk, wrong}] += 1;
      expected[vk].misses += 1;
      d.key(wrong);
    }
    run_key_stat& k = expected[vk];
    k.vk = static_cast<std::uint8_t>(vk);
    k.presses += 1;
    // The run begins with a miss, so every right key has a key-down before it.
    k.timed += 1;
    k.total_ms += KEY_WAIT_MS;
    d.key(vk);
  }
  auto runs = stored_runs();
  ASSERT_EQ(runs.size(), 1u);
  const run_record& r = *runs[0];
  EXPECT_EQ(r.keys, 33);
  EXPECT_EQ(r.misses, 3);
  ASSERT_EQ(r.key_count, static_cast<int>(expected.size()));
  int i = 0;
  for (const auto& [vk, k] : expected) {
    const run_key_stat& got = r.per_key[i++];
    EXPECT_EQ(got.vk, vk);
    EXPECT_EQ(got.presses, k.presses) << vk;
    EXPECT_EQ(got.misses, k.misses) << vk;
    EXPECT_EQ(got.timed, k.timed) << vk;
    EXPECT_EQ(got.total_ms, k.total_ms) << vk;
  }
  ASSERT_EQ(r.confusion_count, static_cast<int>(confusions.size()));
  i = 0;
  for (const auto& [pair, count] : confusions) {
    EXPECT_EQ(r.confusions[i].asked, pair.first);
    EXPECT_EQ(r.confusions[i].pressed, pair.second);
    EXPECT_EQ(static_cast<int>(r.confusions[i].count), count);
    ++i;
  }
  EXPECT_EQ(sjis_to_utf8(platform_test::status_text()), "前回：中段の練習 練習1 ― 30打 ミス3回 " +
                                                            std::to_string(30 * 60000 / (33 * KEY_WAIT_MS)) +
                                                            "打/分 合格");
}

// The game's own text: each character is asked as the key that types it.
void type_game_text(lesson_driver& d, int characters) {
  // The loop index only counts presses. The cursor is moved by the key handling behind d.key, so
  // the character has to be read again each time, and the end of the text stops the loop early.
  for (int i = 0; i < characters && game_text[text_cursor] != '\0'; ++i)
    d.key(char_to_vk(game_text[text_cursor]));
}

// The record holds the speed the verdict took, the one of the statistics'
// last repaint, so that it agrees with 合格 or 不合格.
TEST(lesson_records, a_game_run_records_the_speed_its_verdict_took_and_its_level) {
  struct game_case {
    const char* name;
    int level;
    int ticks;  // seconds counted before the last key; 0: as many as the text's characters
    bool passed;
  };
  const game_case cases[] = {
      {"fast enough for level 0", 0, 10, true},
      {"too slow for level 10", 10, 100, false},
      {"at MAX the accuracy alone passes", 11, 100, true},
      {"60 a minute over the whole text, 59 at the last repaint: below level 0's 60", 0, 0, false},
  };
  for (const game_case& c : cases) {
    SCOPED_TRACE(c.name);
    lesson_driver d(5, 5);
    d.key_wait_ms = KEY_WAIT_MS;
    level = c.level;
    d.key(KEY_SPACE);
    d.key(VK_SHIFT);  // types no character: a miss whatever the text
    // The decision takes the figures of the last repaint, a tick before the
    // last key.
    int length = static_cast<int>(std::strlen(game_text));
    int ticks = c.ticks != 0 ? c.ticks : length;
    type_game_text(d, length - 1);
    d.tick(ticks);
    type_game_text(d, 1);
    auto runs = stored_runs();
    ASSERT_EQ(runs.size(), 1u);
    const run_record& r = *runs[0];
    EXPECT_EQ(r.kind, RUN_GAME);
    EXPECT_EQ(r.step, 5);
    EXPECT_EQ(r.stage, 0);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.keys, run_keystrokes);
    EXPECT_EQ(r.misses, 1);
    ASSERT_EQ(r.confusion_count, 1);
    EXPECT_EQ(r.confusions[0].pressed, shift_of_other_hand(r.confusions[0].asked))
        << "a Shift whose side the keyboard did not tell is the touch typist's";
    EXPECT_EQ(r.keys - r.misses, length);
    EXPECT_EQ(r.speed, (length - 1) * 60 / ticks) << "as the verdict took it";
    EXPECT_EQ(r.passed, c.passed);
    EXPECT_EQ(r.ended, RUN_TYPED);
    EXPECT_EQ(r.duration_ms, (length + 1) * KEY_WAIT_MS);
    expect_consistent(r);
  }
}

TEST(lesson_records, a_game_run_left_for_the_introduction_is_kept_unfinished) {
  lesson_driver d(5, 5);
  d.key_wait_ms = KEY_WAIT_MS;
  d.key(KEY_SPACE);
  type_game_text(d, 4);
  // Previous ends the run after four right keys. They are stored although the text is unfinished.
  d.command(PREVIOUS_COMMAND);
  auto runs = stored_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->kind, RUN_GAME);
  EXPECT_EQ(runs[0]->keys, 4);
  EXPECT_EQ(runs[0]->ended, RUN_LEFT);
  EXPECT_FALSE(runs[0]->passed);
  EXPECT_EQ(platform_test::status_text(), "") << "a left run is not a result";
}

// The names are the menu's, the levels as the screens title them, each
// course MAX above its own top level (10 for the game, 9 for Japanese).
TEST(result_line, names_the_run_its_part_counts_speed_and_verdict) {
  use_course_steps();
  struct line_case {
    run_kind kind;
    int step, stage, level, key_set;
    run_ending ending;
    bool passed;
    const char* line;
  };
  const line_case cases[] = {
      {RUN_DRILL, 1, 2, NO_LEVEL, KEYSET_LETTERS_DIGITS, RUN_TYPED, true,
       "前回：中段の練習 練習2 ― 30打 ミス3回 92打/分 合格"},
      {RUN_DRILL, 4, 3, NO_LEVEL, KEYSET_ALL_KEYS, RUN_TYPED, false,
       "前回：数字の練習 練習3 ― 30打 ミス3回 92打/分 不合格"},
      {RUN_DRILL, 2, 3, NO_LEVEL, KEYSET_LETTERS_DIGITS, RUN_STOPPED, false,
       "前回：上段の練習 練習3 ― 30打 ミス3回 92打/分 中止"},
      {RUN_TIMED, 3, 0, NO_LEVEL, KEYSET_LETTERS_DIGITS, RUN_TIME_UP, false,
       "前回：下段の練習 時間制限 ― 30打 ミス3回 92打/分 時間切れ"},
      {RUN_GAME, 5, 0, 3, KEYSET_LETTERS_DIGITS, RUN_TYPED, true,
       "前回：スピードアップ！ レベル 3 ― 30打 ミス3回 92打/分 合格"},
      {RUN_GAME, 5, 0, 10, KEYSET_LETTERS_DIGITS, RUN_TYPED, false,
       "前回：スピードアップ！ レベル 10 ― 30打 ミス3回 92打/分 不合格"},
      {RUN_GAME, 5, 0, 11, KEYSET_LETTERS_DIGITS, RUN_TYPED, true,
       "前回：スピードアップ！ レベル MAX ― 30打 ミス3回 92打/分 合格"},
      {RUN_JAPANESE, 7, 0, 2, KEY_SET_KANA, RUN_TYPED, false,
       "前回：日本語(かな入力) レベル 2 ― 30打 ミス3回 40字/分（92打/分） 不合格"},
      {RUN_JAPANESE, 7, 0, 0, KEY_SET_ROMAJI, RUN_LEFT, false,
       "前回：日本語(ローマ字入力) レベル 0 ― 30打 ミス3回 40字/分（92打/分） 中断"},
      {RUN_JAPANESE, 7, 0, 9, KEY_SET_ROMAJI, RUN_TYPED, true,
       "前回：日本語(ローマ字入力) レベル 9 ― 30打 ミス3回 40字/分（92打/分） 合格"},
      {RUN_JAPANESE, 7, 0, 10, KEY_SET_KANA, RUN_TYPED, true,
       "前回：日本語(かな入力) レベル MAX ― 30打 ミス3回 40字/分（92打/分） 合格"},
  };
  for (const line_case& c : cases) {
    auto run = std::make_unique<run_record>();
    run->kind = c.kind;
    run->step = c.step;
    run->stage = c.stage;
    run->level = c.level;
    run->key_set = c.key_set;
    run->keys = 33;
    run->misses = 3;
    run->speed = 92;
    if (c.kind == RUN_JAPANESE) run->kana_per_minute = 40;
    run->ended = c.ending;
    run->passed = c.passed;
    EXPECT_EQ(sjis_to_utf8(result_line(run.get())), c.line);
  }
  EXPECT_EQ(result_line(nullptr), "");
}

}  // namespace
