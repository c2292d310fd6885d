// State of the home-row lesson, read by tests and the scripted runner.
#pragma once

#include "platform/win.h"

// The lesson's state in one place, so that one assignment starts it over.
struct home_row_state {
  int drill_phase = 0;
  int run_state = 0;
  bool run_timed_out = false;
  // Whether the drill's and the timed run's keyboard snapshots are up to date.
  bool drill_keyboard_saved = false;
  bool run_keyboard_saved = false;
};
extern home_row_state home_lesson;
// The names the lesson, the tests and the runner use.
inline int& home_drill_phase = home_lesson.drill_phase;
inline int& home_run_state = home_lesson.run_state;
inline bool& run_timed_out = home_lesson.run_timed_out;
inline bool& home_drill_keyboard_saved = home_lesson.drill_keyboard_saved;
inline bool& home_run_keyboard_saved = home_lesson.run_keyboard_saved;

// The three sub-steps, indexed by sub_step.
constexpr int HOME_SUB_STEP_COUNT = 3;
extern void (*const home_sub_steps[HOME_SUB_STEP_COUNT])(HDC surface, int event, int key);
void home_intro(HDC surface, int event, int key);
void home_drill(HDC surface, int event, int key);
void home_timed_run(HDC surface, int event, int key);

// The drill's phases 0..7; 8 and 9 mean that it was left backwards or
// forwards.
constexpr int HOME_DRILL_PHASES = 8;
constexpr int HOME_LEFT_BACKWARDS = 8;
constexpr int HOME_LEFT_FORWARDS = 9;
constexpr int NO_TRANSITION = -1;  // an event that cannot happen in that phase

// One row of the drill's transitions: where each event leads from a phase.
struct home_transition {
  int phase, passed, failed, prev, next;
};
extern const home_transition home_transitions[HOME_DRILL_PHASES];

// What entering a phase does besides the phase change, by the event and the
// phase it comes from (HOME_ANY_PHASE for the sub-step's start events).
constexpr int HOME_ANY_PHASE = -1;
enum home_entry_extra {
  EXTRA_KEY_COUNT = 1,    // the home row's plan: key_count 11
  EXTRA_LABELS_HOME = 2,  // set_row_labels (4), snapshot stale
  EXTRA_LABELS_NONE = 4,  // set_row_labels (0), snapshot stale
  EXTRA_STALE = 8,        // snapshot stale
  EXTRA_PLAIN = 16,       // pr_string (false)
  EXTRA_ADAPTIVE = 32,    // pr_string (true)
};
struct home_entry {
  int event, from, to, extras;
};
extern const home_entry home_entries[];
extern const int home_entry_count;

int home_drill_transition(HDC surface, int event, int phase);
const char* home_drill_message(int phase);

// Back to the start values, for a fresh program in the same process.
void reset_home_row_state();
