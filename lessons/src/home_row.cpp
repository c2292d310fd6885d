// Step 1: the home-row lesson (A S D F G H J K L ; : ]).
//
// Sections:
//   texts
//   the step handler and its sub-step table
//   the introduction
//   the drill: transitions, phase entries, paint, keys
//   the timed run
#include "lessons/home_row.h"

#include "host/app_state.h"
#include "host/host.h"
#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/course.h"
#include "lessons/drill_phases.h"
#include "lessons/drill_records.h"
#include "lessons/drill_texts.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "practice/strip.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "resources/ids.h"

home_row_state home_lesson;

namespace {

constexpr int no_labels = 0;
constexpr double stage_three_miss_limit = 6.0;
constexpr int run_seconds = 30;
constexpr unsigned tick_milliseconds = 1000;

// ---- texts ----

const char* const intro_title = SJ("中段の行を覚えよう！");
const char* const intro_message =
    SJ("中段のキー位置を覚え、正しい指で押す練習をしましょう\n\n "
       "色が変わるキーを表示された指で押してください\n\n "
       "それではホームポジションに手を置いてください\n Spaceキーを押すと、練習を開始します");
const char* const run_title = SJ("中段の行の入力をスピーディーに！");
const char* const run_intro_message =
    SJ("中段のキーをスピーディーに入力する練習をしましょう\n\n "
       "制限時間内に指定された文字列を入力してください\n\n "
       "Spaceキーを押すと、練習を開始します");

const char* const drill_messages[HOME_DRILL_PHASES] = {
    text_watch_then_read,
    text_many_misses,
    SJ("それでは今度の練習ではキートップの色が変わりません\n\n "
       "わからなかったら、自分で探して位置を覚えてください\n\n "
       "用意ができたらSpaceキーを押してください"),
    text_press_key_shown,
    text_many_misses,
    text_now_without_labels,
    text_read_character_above,
    text_many_misses,
};

}  // namespace

// ---- the step handler and its sub-step table ----

void (*const home_sub_steps[HOME_SUB_STEP_COUNT])(HDC, int, int) = {home_intro, home_drill, home_timed_run};

// Entering from the front begins with the introduction; arriving backwards
// from step 2 begins with a running timed run.
void home_row_step(HDC surface, int event, int key) {
  if (event == EV_START) sub_step = 0;
  if (event == EV_START_LAST) {
    use_plan_of(HOME_ROW_STEP);
    sub_step = HOME_RUN_SUB_STEP;
  }
  // sub_step is shared with the basics lesson; only our own three are ours.
  if (sub_step < 0 || sub_step >= HOME_SUB_STEP_COUNT) return;
  home_sub_steps[sub_step](surface, event, key);
}

// ---- the introduction ----

void home_intro(HDC surface, int event, int key) {
  switch (event) {
    case EV_PAINT:
      draw_title(surface, intro_title);
      show_keyboard(surface, ROW_HOME);
      show_hand(surface, KEY_J);
      show_hand(surface, KEY_F);
      save_keyboard(surface);
      draw_message(surface, intro_message);
      break;
    case EV_KEYDOWN:
      if (key != KEY_SPACE) break;
      [[fallthrough]];
    case EV_NEXT:
      sub_step += 1;
      home_drill(surface, EV_START, key);
      break;
    case EV_START:
      invalidate_all(surface);
      break;
    case EV_PREV:
      prev_step();
      break;
  }
}

// ---- the drill ----

const home_transition home_transitions[HOME_DRILL_PHASES] = {
    // phase, EV_PASSED, EV_FAILED, EV_PREV, EV_NEXT
    {0, 2, 1, HOME_LEFT_BACKWARDS, 2},
    {1, 0, NO_TRANSITION, 0, 2},
    {2, 3, NO_TRANSITION, 0, 3},
    {3, 5, 4, 2, 5},
    {4, 3, NO_TRANSITION, 3, 5},
    {5, 6, NO_TRANSITION, 3, 6},
    {6, HOME_LEFT_FORWARDS, 7, 5, HOME_LEFT_FORWARDS},
    {7, 6, NO_TRANSITION, 6, HOME_LEFT_FORWARDS},
};

bool is_home_drill_practice(int phase) {
  for (int practice : HOME_DRILL_PRACTICE_PHASES) {
    if (phase == practice) return true;
  }
  return false;
}

// EV_PASSED stands both for a practice run that passed and for Space in a
// message phase. Every practice phase starts with a fresh string; it is
// weighted by the misses only when the user goes on from a failure message.
const home_entry home_entries[] = {
    {EV_START, HOME_ANY_PHASE, 0, EXTRA_STALE | EXTRA_LABELS_HOME | EXTRA_KEY_COUNT | EXTRA_PLAIN},
    {EV_START_LAST, HOME_ANY_PHASE, 6, EXTRA_PLAIN},
    {EV_PASSED, 0, 2, 0},
    {EV_PASSED, 3, 5, EXTRA_LABELS_NONE},
    {EV_PASSED, 6, HOME_LEFT_FORWARDS, 0},
    {EV_FAILED, 0, 1, 0},
    {EV_FAILED, 3, 4, 0},
    {EV_FAILED, 6, 7, 0},
    {EV_PASSED, 1, 0, EXTRA_ADAPTIVE},
    {EV_PASSED, 4, 3, EXTRA_ADAPTIVE},
    {EV_PASSED, 7, 6, EXTRA_ADAPTIVE},
    {EV_PASSED, 2, 3, EXTRA_PLAIN},
    {EV_PASSED, 5, 6, EXTRA_LABELS_NONE | EXTRA_PLAIN},
    {EV_NEXT, 2, 3, EXTRA_PLAIN},
    {EV_NEXT, 5, 6, EXTRA_LABELS_NONE | EXTRA_PLAIN},
    {EV_NEXT, 0, 2, 0},
    {EV_NEXT, 1, 2, 0},
    {EV_NEXT, 3, 5, 0},
    {EV_NEXT, 4, 5, 0},
    {EV_NEXT, 6, HOME_LEFT_FORWARDS, 0},
    {EV_NEXT, 7, HOME_LEFT_FORWARDS, 0},
    {EV_PREV, 1, 0, EXTRA_PLAIN},
    {EV_PREV, 2, 0, EXTRA_PLAIN},
    {EV_PREV, 4, 3, EXTRA_PLAIN | EXTRA_LABELS_HOME},
    {EV_PREV, 5, 3, EXTRA_PLAIN | EXTRA_LABELS_HOME},
    {EV_PREV, 7, 6, EXTRA_PLAIN},
    {EV_PREV, 3, 2, 0},
    {EV_PREV, 6, 5, 0},
    {EV_PREV, 0, HOME_LEFT_BACKWARDS, 0},
};
const int home_entry_count = sizeof(home_entries) / sizeof(home_entries[0]);

const char* home_drill_message(int phase) {
  if (phase < 0 || phase >= HOME_DRILL_PHASES) return "";
  return drill_messages[phase];
}

namespace {

int transition_target(int event, int phase) {
  if (event == EV_START_LAST) return 6;
  if (event != EV_PASSED && event != EV_FAILED && event != EV_PREV && event != EV_NEXT) return 0;
  if (phase < 0 || phase >= HOME_DRILL_PHASES) return NO_TRANSITION;
  const home_transition& row = home_transitions[phase];
  if (event == EV_PASSED) return row.passed;
  if (event == EV_FAILED) return row.failed;
  return event == EV_PREV ? row.prev : row.next;
}

void set_drill_labels(int row_mask) {
  set_row_labels(row_mask);
  home_drill_keyboard_saved = false;
}

void apply_entry_extras(int extras) {
  if (extras & EXTRA_KEY_COUNT) use_plan_of(HOME_ROW_STEP);
  if (extras & EXTRA_LABELS_HOME) set_drill_labels(ROW_HOME);
  if (extras & EXTRA_LABELS_NONE) set_drill_labels(no_labels);
  if (extras & EXTRA_STALE) home_drill_keyboard_saved = false;
  if (extras & EXTRA_PLAIN) pr_string(false);
  if (extras & EXTRA_ADAPTIVE) pr_string(true);
}

int entry_extras(int event, int from) {
  for (const home_entry& entry : home_entries) {
    if (entry.event == event && (entry.from == from || entry.from == HOME_ANY_PHASE)) return entry.extras;
  }
  return 0;
}

// The stage a practice phase is: 0, 3 and 6 (HOME_DRILL_PRACTICE_PHASES)
// are stages 1, 2 and 3.
int drill_stage(int phase) {
  return phase / 3 + 1;
}

// A practice phase entered starts its run with its fresh string; any other
// phase, and leaving the drill, leaves the run still open.
void record_drill_phase() {
  if (sub_step == HOME_DRILL_SUB_STEP && is_home_drill_practice(home_drill_phase)) {
    start_drill_record(HOME_ROW_STEP, drill_stage(home_drill_phase));
  } else {
    record_leave();
  }
}

// The table lookup and everything else that going into the new phase does.
void change_drill_phase(HDC surface, int event) {
  int from = home_drill_phase;
  if (transition_target(event, from) == NO_TRANSITION) return;
  home_drill_transition(surface, event, from);
  apply_entry_extras(entry_extras(event, from));
  record_drill_phase();
}

// More than six misses in stage 3 end the run at once and send the user back
// to stage 2, after its retry message, with the home row labelled again.
void drop_to_stage_two(HDC surface) {
  record_end(RUN_STOPPED, false);
  invalidate_all(surface);
  set_drill_labels(ROW_HOME);
  home_drill_phase = 4;
}

void end_of_drill_run(HDC surface) {
  end_drill_record();
  change_drill_phase(surface, is_passed() ? EV_PASSED : EV_FAILED);
}

void drill_key_down(HDC surface, int key) {
  int phase = home_drill_phase;
  if (!is_home_drill_practice(phase)) {
    if (phase < HOME_DRILL_PHASES && key == KEY_SPACE) change_drill_phase(surface, EV_PASSED);
    return;
  }
  int guided = phase == 0 ? 1 : 0;
  record_drill_key(key);
  if (key == current_key()) {
    if (guided) clear_key_marks(surface, key);
    if (advance_key() != 0) {
      show_prompt_key(surface, current_key(), guided);
    } else {
      end_of_drill_run(surface);
    }
  } else {
    play_miss_sound();
    if (guided) press_key(surface, key);
    int total = count_miss();
    if (phase == 6 && total > stage_three_miss_limit) drop_to_stage_two(surface);
  }
  // The key is lit by the phase now current: the last key of a run may
  // have moved on to a message or to the timed run, whose first paint takes
  // its snapshot of the keyboard as it stands and would keep the key lit.
  if (sub_step != HOME_DRILL_SUB_STEP) return;
  if (home_drill_phase == 3) press_key(surface, key);
  if (home_drill_phase == 6) press_key_labelled(surface, key);
}

void paint_drill(HDC surface) {
  draw_title(surface, step_title(HOME_ROW_STEP));
  draw_keyboard(surface);
  // The snapshot is taken of the plain keyboard, before any key is marked.
  if (window_resized || !home_drill_keyboard_saved) {
    save_keyboard(surface);
    home_drill_keyboard_saved = true;
  }
  draw_message(surface, home_drill_message(home_drill_phase));
  if (is_home_drill_practice(home_drill_phase))
    show_prompt_key(surface, current_key(), home_drill_phase == 0 ? 1 : 0);
}

}  // namespace

int home_drill_transition(HDC surface, int event, int phase) {
  int to = transition_target(event, phase);
  if (to == NO_TRANSITION) return phase;
  home_drill_phase = to;
  if (to == HOME_LEFT_BACKWARDS) {
    sub_step -= 1;
    home_intro(surface, EV_START, 0);
  } else if (to == HOME_LEFT_FORWARDS) {
    sub_step += 1;
    home_timed_run(surface, EV_START, 0);
  } else {
    invalidate_all(surface);
  }
  return to;
}

void home_drill(HDC surface, int event, int key) {
  switch (event) {
    case EV_PAINT:
      paint_drill(surface);
      break;
    case EV_KEYDOWN:
      drill_key_down(surface, key);
      break;
    case EV_KEYUP:
      // The target stays coloured with the finger on it whatever key is let go.
      if (home_drill_phase == 0) {
        release_beside_target(surface, key, current_key());
      } else {
        release_key(surface, key);
      }
      break;
    case EV_START:
    case EV_START_LAST:
    case EV_NEXT:
    case EV_PREV:
      change_drill_phase(surface, event);
      break;
    case EV_KEYSET_CHANGED:
      home_drill_keyboard_saved = false;
      pr_string(false);
      invalidate_all(surface);
      if (is_home_drill_practice(home_drill_phase)) record_drill_phase();
      break;
  }
}

// ---- the timed run ----

namespace {

void start_run(HDC surface) {
  home_run_state = HOME_RUN_RUNNING;
  pr_string(false);
  invalidate_text_area(surface);
  start_drill_record(HOME_ROW_STEP, TIMED_STAGE);
}

void paint_run(HDC surface) {
  show_keyboard(surface, no_labels);
  if (window_resized || !home_run_keyboard_saved) {
    save_keyboard(surface);
    home_run_keyboard_saved = true;
  }
  if (home_run_state == HOME_RUN_RUNNING) {
    // The countdown starts with the first paint of a run.
    if (!timer_running()) {
      remaining_seconds = run_seconds;
      start_timer(tick_milliseconds);
    }
    draw_countdown(surface, remaining_seconds);
    draw_practice_strip(surface, 0);
    return;
  }
  draw_title(surface, run_title);
  if (home_run_state == HOME_RUN_INTRO) {
    draw_message(surface, run_intro_message);
  } else {
    draw_message(surface, run_timed_out ? text_type_faster : text_type_accurately);
  }
}

void end_run(HDC surface, bool timed_out) {
  if (timed_out) record_end(RUN_TIME_UP, false);
  stop_timer();
  home_run_state = HOME_RUN_RETRY;
  run_timed_out = timed_out;
  invalidate_text_area(surface);
}

void run_key_down(HDC surface, int key) {
  if (home_run_state != HOME_RUN_RUNNING) {
    if (key == KEY_SPACE) start_run(surface);
    return;
  }
  record_drill_key(key);
  if (key == current_key()) {
    if (advance_key() != 0) {
      draw_practice_strip(surface, 0);
    } else {
      end_drill_record();
      if (is_passed()) {
        stop_timer();
        invalidate_all(surface);
        complete_step();
      } else {
        end_run(surface, false);
      }
    }
  } else {
    play_miss_sound();
    draw_practice_strip(surface, key);
    count_miss();
  }
  press_key_labelled(surface, key);
}

void run_tick(HDC surface) {
  if (home_run_state != HOME_RUN_RUNNING) return;
  remaining_seconds -= 1;
  if (remaining_seconds > 0) {
    invalidate_countdown(surface);
  } else {
    end_run(surface, true);
  }
}

void run_prev(HDC surface) {
  if (home_run_state == HOME_RUN_INTRO) {
    sub_step -= 1;
    home_drill(surface, EV_START_LAST, 0);
  } else if (home_run_state == HOME_RUN_RUNNING) {
    home_run_state = HOME_RUN_INTRO;
    invalidate_text_area(surface);
    stop_timer();
    record_leave();
  } else {
    home_run_keyboard_saved = false;
    start_run(surface);
  }
}

void run_next(HDC surface) {
  if (home_run_state == HOME_RUN_INTRO) {
    home_run_keyboard_saved = false;
    start_run(surface);
    return;
  }
  next_step();
  // While step 2 is still locked the run and its countdown go on.
  if (home_run_state == HOME_RUN_RUNNING && current_step != HOME_ROW_STEP) {
    stop_timer();
    record_leave();
  }
}

void run_keyset_changed(HDC surface) {
  pr_string(false);
  if (home_run_state == HOME_RUN_RUNNING) {
    remaining_seconds = run_seconds;
    stop_timer();
    start_timer(tick_milliseconds);
    start_drill_record(HOME_ROW_STEP, TIMED_STAGE);
  }
  invalidate_text_area(surface);
}

}  // namespace

void home_timed_run(HDC surface, int event, int key) {
  switch (event) {
    case EV_PAINT:
      paint_run(surface);
      break;
    case EV_KEYDOWN:
      run_key_down(surface, key);
      break;
    case EV_KEYUP:
      release_key(surface, key);
      break;
    case EV_TIMER:
      run_tick(surface);
      break;
    case EV_PREV:
      run_prev(surface);
      break;
    case EV_NEXT:
      run_next(surface);
      break;
    case EV_KEYSET_CHANGED:
      run_keyset_changed(surface);
      break;
    case EV_START:
      // Arriving from stage 3 a key may still be held and lit; the first
      // paint redraws the whole keyboard, so that the new snapshot has none.
      home_run_keyboard_saved = false;
      home_run_state = HOME_RUN_INTRO;
      invalidate_all(surface);
      record_leave();
      break;
    case EV_START_LAST:
      home_run_keyboard_saved = false;
      home_run_state = HOME_RUN_RUNNING;
      pr_string(false);
      invalidate_all(surface);
      start_drill_record(HOME_ROW_STEP, TIMED_STAGE);
      break;
  }
}

void reset_home_row_state() {
  home_lesson = home_row_state{};
}
