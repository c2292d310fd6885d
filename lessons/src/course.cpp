// The table of course steps. The rows' order is the menu's within each
// group, and the course's order for Next and Previous.
#include "lessons/course.h"

#include "keyboard/key_tables.h"
#include "lessons/lessons.h"
#include "lessons/weak_keys.h"
#include "platform/sjis.h"
#include "practice/generator.h"
#include "resources/ids.h"

namespace {

constexpr int ALL_ROWS = ROW_NUMBER | ROW_UPPER | ROW_HOME | ROW_LOWER;

// A step of the course: opened by the one before it, one item in the
// course's group.
constexpr course_step course_step_row(int id, const char* item, step_handler handler) {
  course_step row;
  row.id = id;
  row.items[0] = {FIRST_STEP_COMMAND + id, item};
  row.group = menu_group::course;
  row.opens_at = id;
  row.in_course = true;
  row.handler = handler;
  return row;
}

// A drill of the course: its title, the rows labelled in its first stages
// and its plan; its runs are recorded.
constexpr course_step drill_row(int id, const char* item, step_handler handler, const char* title, int labels,
                                const key_plan& plan) {
  course_step row = course_step_row(id, item, handler);
  row.title = title;
  row.labels = labels;
  row.plan = &plan;
  row.recorded = true;
  return row;
}

constexpr course_step game_row() {
  course_step row = course_step_row(WORD_GAME_STEP, SJ("スピードアップ！(&S)"), word_game_step);
  row.recorded = true;
  return row;
}

// Entered only at start-up; no item.
constexpr course_step resume_row() {
  course_step row;
  row.id = RESUME_STEP;
  row.handler = resume_step;
  return row;
}

// A step beside the course: entered from its item once the word game is
// open, back to the word game by Previous at its start; it changes no
// "Step". Its runs are recorded.
constexpr course_step beside_course_row(int id, step_item item, menu_group group, step_handler handler) {
  course_step row;
  row.id = id;
  row.items[0] = item;
  row.group = group;
  row.opens_at = WORD_GAME_STEP;
  row.back_to = WORD_GAME_STEP;
  row.handler = handler;
  row.recorded = true;
  return row;
}

// One step with an item for each input method; the command chosen tells the
// course which.
constexpr course_step japanese_row() {
  course_step row =
      beside_course_row(JAPANESE_STEP, {JAPANESE_ROMAJI_COMMAND, SJ("日本語(ローマ字入力)(&R)")},
                        menu_group::japanese, japanese_step);
  row.items[1] = {JAPANESE_KANA_COMMAND, SJ("日本語(かな入力)(&K)")};
  return row;
}

// The window of one's own texts: an item after the course's two, open with
// them, and no step (the menu opens the window; its texts are typed in the
// course's step).
constexpr course_step own_text_row() {
  course_step row;
  row.items[0] = {OWN_TEXT_COMMAND, SJ("自分の文章で練習...(&O)")};
  row.group = menu_group::japanese;
  row.opens_at = WORD_GAME_STEP;
  return row;
}

// The symbols a JIS keyboard types with Shift: the number row's, then the
// punctuation's, in the order the drill's retries walk them.
constexpr int symbol_keys[] = {
    35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 47,  // ! " # $ % & ' ( ) = ~ |
    22, 23, 9,  10, 11, 31, 32, 33, 34,              // ` { + * } < > ? _
};
constexpr key_group symbol_groups[] = {{symbol_keys, 30}};
// The symbols are the point: the letters-and-digits setting leaves them in.
constexpr key_plan symbols_plan = {symbol_keys, symbol_groups, false, true};

// A drill beside the course of the symbols Shift types.
constexpr course_step symbols_row() {
  course_step row = beside_course_row(SYMBOLS_STEP, {SYMBOLS_COMMAND, SJ("記号の練習(!\"#$...)(&Y)")},
                                      menu_group::drills, symbols_step);
  row.title = SJ("記号のキータイプの練習");
  row.labels = ALL_ROWS;
  row.plan = &symbols_plan;
  return row;
}

// The weak-key drill: after the drills of their own in the menu, open once
// the records can tell which keys are weak; its keys and text come from the
// records, not from a plan.
constexpr course_step weak_keys_row() {
  course_step row;
  row.id = WEAK_KEYS_STEP;
  row.items[0] = {WEAK_KEYS_COMMAND, SJ("苦手なキーの練習(&W)")};
  row.group = menu_group::drills;
  row.opens_when = weak_drill_open;
  row.back_to = WORD_GAME_STEP;
  row.handler = weak_keys_step;
  row.title = SJ("苦手なキーの練習");
  row.labels = ALL_ROWS;
  row.recorded = true;
  return row;
}

}  // namespace

const course_step course_steps[] = {
    [] {
      course_step row = course_step_row(BASICS_STEP, SJ("基礎事項(&P)"), basics_step);
      row.labels = ALL_ROWS;
      return row;
    }(),
    drill_row(HOME_ROW_STEP, SJ("中段の練習(asdf...)(&A)"), home_row_step, SJ("中段のキータイプの練習"),
              ROW_HOME, home_row_plan),
    drill_row(UPPER_ROW_STEP, SJ("上段の練習(qwer...)(&Q)"), upper_row_step, SJ("上段のキータイプの練習"),
              ROW_HOME | ROW_UPPER, upper_row_plan),
    drill_row(LOWER_ROW_STEP, SJ("下段の練習(zxcv...)(&Z)"), lower_row_step, SJ("下段のキータイプの練習"),
              ROW_HOME | ROW_UPPER | ROW_LOWER, lower_row_plan),
    drill_row(NUMBER_STEP, SJ("数字の練習(1234...)(&1)"), number_step, SJ("数字キーのタイプの練習"), ALL_ROWS,
              number_row_plan),
    game_row(),
    resume_row(),
    japanese_row(),
    own_text_row(),
    symbols_row(),
    weak_keys_row(),
};
const int course_step_count = sizeof(course_steps) / sizeof(course_steps[0]);

void use_course_steps() {
  use_steps(course_steps, course_step_count);
}

void use_plan_of(int step) {
  const course_step* row = find_step(step);
  if (row != nullptr && row->plan != nullptr) use_key_plan(*row->plan);
}
