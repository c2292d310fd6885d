// The drill machine shared by the upper-row, lower-row and number lessons
// (steps 2, 3 and 4) and the symbols drill with their 13 phases, and by the
// weak-key drill with phases of its own.
//
// Sections:
//   the lessons' state and their rows
//   the phase tables and the messages
//   entering and leaving phases
//   the events of the step handler
#include "lessons/row_lesson.h"

#include "host/app_state.h"
#include "host/host.h"
#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/drill_phases.h"
#include "lessons/drill_records.h"
#include "lessons/drill_texts.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "practice/strip.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "resources/ids.h"

// ---- the lessons' state and their rows ----

row_lesson_state row_lessons[ROW_LESSON_STATES] = {};

namespace {

constexpr int countdown_seconds = 30;
constexpr unsigned tick_milliseconds = 1000;

// The row of the table of course steps the lesson takes its title, labels
// and keys from. The number lesson reads the current step's, which is its
// own whenever one of its events runs; a step without a drill's row falls
// back to its own.
const course_step& lesson_row(const row_lesson& lesson) {
  static const course_step none;
  const course_step* current = find_step(current_step);
  if (lesson.follows_current_step && current != nullptr && current->plan != nullptr) return *current;
  const course_step* own = find_step(lesson.step);
  return own != nullptr ? *own : none;
}

void use_lesson_plan(const row_lesson& lesson) {
  const course_step& row = lesson_row(lesson);
  if (row.plan != nullptr) use_key_plan(*row.plan);
}

bool is_phase(const row_lesson& lesson, int phase) {
  return phase >= 0 && phase < lesson.table->count;
}

const row_phase& phase_of(const row_lesson& lesson, int phase) {
  return lesson.table->phases[phase];
}

bool from_matches(int condition, int from) {
  return condition == ANY_PHASE || condition == from;
}

}  // namespace

bool is_row_practice(int phase) {
  return phase >= 0 && phase < ROW_PHASE_COUNT && row_phases[phase].prompt != PROMPT_NONE;
}

bool is_practice_phase(const row_lesson& lesson, int phase) {
  return is_phase(lesson, phase) && phase_of(lesson, phase).prompt != PROMPT_NONE;
}

row_lesson_state& state_of(const row_lesson& lesson) {
  return *lesson.state;
}

// ---- the phase tables and the messages ----

// Next (Space, EV_NEXT or a passed run) and Previous of each phase; 13 is
// the previous step, 14 the completed step.
const int next_table[ROW_PHASE_COUNT] = {1, 3, 1, 4, 6, 4, 7, 9, 7, 10, LEFT_TO_NEXT, 10, 10};
const int prev_table[ROW_PHASE_COUNT] = {LEFT_TO_PREVIOUS, 0, 1, 1, 3, 4, 4, 6, 7, 7, 9, 10, 10};

const row_phase row_phases[ROW_PHASE_COUNT] = {
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 0 introduction
    {PROMPT_GUIDED, 2, STRIKE_NONE},         // 1 key coloured, hand shown
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 2 stage 1 failed
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 3 stage 1 passed
    {PROMPT_CHARACTER, 5, STRIKE_PRESS},     // 4 character only, labels shown
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 5 stage 2 failed
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 6 stage 2 passed, labels now hidden
    {PROMPT_CHARACTER, 8, STRIKE_LABELLED},  // 7 character only, no labels
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 8 stage 3 failed
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 9 introduction of the timed drill
    {PROMPT_STRIP, 12, STRIKE_LABELLED},     // 10 timed practice
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 11 time ran out
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},    // 12 too many misses in the timed drill
};

const char* const message_table[ROW_PHASE_COUNT] = {
    nullptr,
    text_watch_then_read,
    text_many_misses,
    SJ("次の練習ではキートップの色が変わりません\n\n わからなかったら、自分で探して位置を覚えてください\n\n "
       "用意ができたらSpaceキーを押してください"),
    text_press_key_shown,
    text_many_misses,
    text_now_without_labels,
    text_read_character_above,
    text_many_misses,
    nullptr,
    "",
    text_type_faster,
    text_type_accurately,
};

// Labels in phases 0..5, none from 6 on; every entry repaints everything.
const phase_entry every_entry_rule[ROW_PHASE_COUNT] = {
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},  // 0
    {ANY_PHASE, LESSON_LABELS, true, false, ANY_PHASE, ANY_PHASE},   // 1
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},  // 2
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},  // 3
    {ANY_PHASE, LESSON_LABELS, true, false, ANY_PHASE, ANY_PHASE},   // 4
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},  // 5
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},              // 6
    {ANY_PHASE, 0, true, false, ANY_PHASE, ANY_PHASE},               // 7
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},              // 8
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},              // 9
    {ANY_PHASE, 0, true, true, ANY_PHASE, ANY_PHASE},                // 10
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},              // 11
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},              // 12
};

const phase_table row_phase_table = {ROW_PHASE_COUNT, next_table, prev_table, row_phases, message_table};

const char* row_message(const row_lesson& lesson, int phase) {
  if (!is_phase(lesson, phase)) return "";
  if (lesson.message != nullptr && lesson.message(phase) != nullptr) return lesson.message(phase);
  if (lesson.table->messages[phase] != nullptr) return lesson.table->messages[phase];
  if (phase == 0) return lesson.intro;
  if (phase == 9) return lesson.timed_intro;
  return "";
}

// The practice engine's string, as the row lessons type it.
const drill_text practice_engine_text = {
    current_key, practice_is_shifted, advance_key,        [] { count_miss(); },
    is_passed,   pr_string,           start_drill_record,
};

// ---- entering and leaving phases ----

namespace {

// The stage of a practice phase: 1, 4 and 7 are stages 1 to 3, the timed
// drill is the timed stage.
int practice_stage(int phase) {
  return phase == TIMED_PHASE ? TIMED_STAGE : (phase + 2) / 3;
}

}  // namespace

// Every phase entered leaves the run of the phase before (a run ended by its
// own rules is already written); a practice phase starts its own with its
// fresh string.
void enter_phase(const row_lesson& lesson, HDC surface, int from, int to) {
  if (!is_phase(lesson, to)) return;
  record_leave();
  const phase_entry& entry = lesson.entries[to];
  row_lesson_state& state = state_of(lesson);
  if (from_matches(entry.labels_from, from)) {
    set_row_labels(entry.labels == LESSON_LABELS ? lesson_row(lesson).labels : entry.labels);
  }
  if (lesson.follows_current_step) use_lesson_plan(lesson);
  // A message phase keeps the string and its misses, so that the retry after
  // a failure message is weighted by the failed run.
  if (entry.new_string) lesson.text->renew((lesson.weighted_after & phase_bit(from)) != 0);
  if (entry.timed) {
    remaining_seconds = countdown_seconds;
    if (!timer_running()) start_timer(tick_milliseconds);
  }
  if (from_matches(entry.whole_from, from)) {
    invalidate_all(surface);
  } else {
    invalidate_text_area(surface);
  }
  if (from_matches(entry.stale_from, from)) state.keyboard_saved = false;
  if (entry.new_string && is_practice_phase(lesson, to))
    lesson.text->start_run(lesson.step, practice_stage(to));
  if (lesson.entered != nullptr) lesson.entered(to);
}

int next_phase(const row_lesson& lesson, HDC surface, int phase) {
  if (!is_phase(lesson, phase)) return phase;
  record_leave();
  if (phase == TIMED_PHASE) stop_timer();
  int to = lesson.table->next[phase];
  if (to != LEFT_TO_NEXT) {
    enter_phase(lesson, surface, phase, to);
    return to;
  }
  if (state_of(lesson).lesson_passed) {
    // A drill beside the course opens nothing and stays: it starts over
    // from its introduction.
    if (complete_step() == lesson.step) {
      enter_phase(lesson, surface, phase, 0);
      return 0;
    }
    return LEFT_TO_NEXT;
  }
  // Without a pass Next moves on only to a step already open; otherwise the
  // timed drill starts again.
  if (next_step() == lesson.step) {
    enter_phase(lesson, surface, phase, phase);
    return phase;
  }
  return LEFT_TO_NEXT;
}

int prev_phase(const row_lesson& lesson, HDC surface, int phase) {
  if (!is_phase(lesson, phase)) return phase;
  record_leave();
  if (phase == TIMED_PHASE) stop_timer();
  int to = lesson.table->prev[phase];
  if (to != LEFT_TO_PREVIOUS) {
    enter_phase(lesson, surface, phase, to);
    return to;
  }
  // A drill beside the course whose step to go back to is not open stays
  // where it is.
  if (prev_step() == lesson.step) {
    enter_phase(lesson, surface, phase, phase);
    return phase;
  }
  return to;
}

int fail_phase(const row_lesson& lesson, HDC surface, int phase) {
  if (!is_practice_phase(lesson, phase)) return phase;
  int to = phase_of(lesson, phase).failed;
  enter_phase(lesson, surface, phase, to);
  return to;
}

// ---- the events of the step handler ----

namespace {

// The lesson whose handler ran last, for the drills' phase questions.
const row_lesson* active_lesson = nullptr;

// The key to press above the keyboard, and in the guided stage lit with the
// hand on it; a key struck with Shift shows what Shift gives, with the
// other hand's Shift lit beside it.
void show_drill_prompt(const row_lesson& lesson, HDC surface, bool guided) {
  int key = lesson.text->current();
  if (!lesson.text->shifted()) {
    show_prompt_key(surface, key, guided ? 1 : 0);
    return;
  }
  show_prompt_char(surface, key, guided ? 1 : 0, shifted_char_of(key));
  if (guided) press_shift_for(surface, key);
}

void clear_drill_marks(HDC surface, int key, bool shifted) {
  clear_key_marks(surface, key);
  if (shifted) release_shift_for(surface, key);
}

void paint_lesson(const row_lesson& lesson, HDC surface) {
  row_lesson_state& state = state_of(lesson);
  draw_keyboard(surface);
  if (window_resized || !state.keyboard_saved) {
    save_keyboard(surface);
    state.keyboard_saved = true;
  }
  int phase = state.lesson_phase;
  if (!is_phase(lesson, phase)) return;
  phase_prompt prompt = phase_of(lesson, phase).prompt;
  if (prompt == PROMPT_STRIP) {
    draw_countdown(surface, remaining_seconds);
    draw_practice_strip(surface, 0);
    return;
  }
  draw_title(surface, lesson_row(lesson).title);
  draw_message(surface, row_message(lesson, phase));
  if (prompt != PROMPT_NONE) show_drill_prompt(lesson, surface, prompt == PROMPT_GUIDED);
  if (lesson.paint != nullptr) lesson.paint(surface, phase);
}

// A right key is the one the text asks for, struck with Shift when it wants
// it. The records count Shift with its key as one keystroke.
void practice_key_down(const row_lesson& lesson, HDC surface, int key) {
  row_lesson_state& state = state_of(lesson);
  const drill_text& text = *lesson.text;
  int phase = state.lesson_phase;
  phase_prompt prompt = phase_of(lesson, phase).prompt;
  int asked = text.current();
  bool shifted = text.shifted();
  bool shift_held = GetKeyState(KEY_SHIFT) < 0;
  record_struck_key(asked, shifted, key, shift_held);
  if (key == asked && (!shifted || shift_held)) {
    if (prompt == PROMPT_GUIDED) clear_drill_marks(surface, key, shifted);
    if (text.advance() != 0) {
      if (prompt == PROMPT_STRIP) {
        draw_practice_strip(surface, 0);
      } else {
        show_drill_prompt(lesson, surface, prompt == PROMPT_GUIDED);
      }
    } else {
      if (phase == TIMED_PHASE) stop_timer();
      bool passed = text.passed();
      record_end(RUN_TYPED, passed);
      if (passed) {
        state.lesson_passed = true;
        state.lesson_phase = next_phase(lesson, surface, phase);
      } else {
        state.lesson_phase = fail_phase(lesson, surface, phase);
      }
    }
  } else {
    text.count_miss();
    // Only the timed drill sounds a miss, and a lesson that asks for it.
    if (prompt == PROMPT_GUIDED) press_key(surface, key);
    if (prompt == PROMPT_STRIP || lesson.guided_miss_sounds) play_miss_sound();
    if (prompt == PROMPT_STRIP) draw_practice_strip(surface, key);
  }
  // The phase may have changed above; the key is lit as the phase now shown
  // wants it.
  int now = state_of(lesson).lesson_phase;
  if (!is_phase(lesson, now)) return;
  if (phase_of(lesson, now).strike == STRIKE_PRESS) press_key(surface, key);
  if (phase_of(lesson, now).strike == STRIKE_LABELLED) press_key_labelled(surface, key);
}

void key_down(const row_lesson& lesson, HDC surface, int key) {
  row_lesson_state& state = state_of(lesson);
  int phase = state.lesson_phase;
  if (!is_phase(lesson, phase)) return;
  bool practice = is_practice_phase(lesson, phase);
  // Where the key asked wants Shift, Shift types nothing: it is the state
  // that key is struck in.
  if (key == KEY_SHIFT && practice && lesson.text->shifted()) return;
  if (practice) {
    practice_key_down(lesson, surface, key);
  } else if (key == KEY_SPACE) {
    state.lesson_phase = next_phase(lesson, surface, phase);
  }
}

// In the guided stage the key asked stays lit; letting go of Shift puts its
// image back, and the guide's Shift is lit again.
void key_up(const row_lesson& lesson, HDC surface, int key) {
  int phase = state_of(lesson).lesson_phase;
  if (is_practice_phase(lesson, phase) && phase_of(lesson, phase).prompt == PROMPT_GUIDED) {
    int asked = lesson.text->current();
    release_beside_target(surface, key, asked);
    if (lesson.text->shifted()) press_shift_for(surface, asked);
  } else {
    release_key(surface, key);
  }
}

// Ticks count down only in the timed drill.
void tick(const row_lesson& lesson, HDC surface) {
  row_lesson_state& state = state_of(lesson);
  if (state.lesson_phase != TIMED_PHASE) return;
  remaining_seconds -= 1;
  if (remaining_seconds > 0) {
    invalidate_countdown(surface);
    return;
  }
  // Time running out skips the pass test; the misses so far stay until the
  // retry string is made.
  stop_timer();
  record_end(RUN_TIME_UP, false);
  state.lesson_phase = TIMED_OUT_PHASE;
  enter_phase(lesson, surface, TIMED_PHASE, TIMED_OUT_PHASE);
}

void start(const row_lesson& lesson, HDC surface, bool from_next_step) {
  row_lesson_state& state = state_of(lesson);
  if (!lesson.follows_current_step) use_lesson_plan(lesson);
  if (from_next_step && is_phase(lesson, TIMED_PHASE)) {
    // Arriving backwards from the next step starts a running timed drill.
    if (lesson.start_last_hides_labels) set_row_labels(0);
    state.lesson_phase = TIMED_PHASE;
    enter_phase(lesson, surface, LEFT_TO_NEXT, TIMED_PHASE);
  } else {
    state.lesson_phase = 0;
    enter_phase(lesson, surface, LEFT_TO_PREVIOUS, 0);
  }
}

void keyset_changed(const row_lesson& lesson, HDC surface) {
  row_lesson_state& state = state_of(lesson);
  if (!is_phase(lesson, state.lesson_phase)) return;
  if (lesson.keyset_plain_and_stop) {
    pr_string(false);
    stop_timer();
  }
  enter_phase(lesson, surface, state.lesson_phase, state.lesson_phase);
}

}  // namespace

const row_lesson* row_lesson_of(int step) {
  return active_lesson != nullptr && active_lesson->step == step ? active_lesson : nullptr;
}

void row_lesson_step(const row_lesson& lesson, HDC surface, int event, int key) {
  active_lesson = &lesson;
  row_lesson_state& state = state_of(lesson);
  switch (event) {
    case EV_PAINT:
      paint_lesson(lesson, surface);
      break;
    case EV_KEYDOWN:
      key_down(lesson, surface, key);
      break;
    case EV_KEYUP:
      key_up(lesson, surface, key);
      break;
    case EV_TIMER:
      tick(lesson, surface);
      break;
    case EV_START:
      start(lesson, surface, false);
      break;
    case EV_START_LAST:
      start(lesson, surface, true);
      break;
    case EV_NEXT:
      state.lesson_phase = next_phase(lesson, surface, state.lesson_phase);
      break;
    case EV_PREV:
      state.lesson_phase = prev_phase(lesson, surface, state.lesson_phase);
      break;
    case EV_KEYSET_CHANGED:
      keyset_changed(lesson, surface);
      break;
  }
}

void reset_row_lessons_state() {
  active_lesson = nullptr;
  for (row_lesson_state& state : row_lessons) state = row_lesson_state{};
}
