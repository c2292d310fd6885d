// The 13-phase machine that the upper-row, lower-row and number lessons share,
// and the data by which the three differ. Each lesson's source holds only its
// row_lesson record; the machine in row_lesson.cpp does the rest.
#pragma once

#include "lessons/row_lessons.h"
#include "platform/win.h"

constexpr int ROW_PHASE_COUNT = 13;
constexpr int TIMED_PHASE = 10;
constexpr int TIMED_OUT_PHASE = 11;
// The phase a lesson is in after leaving it; also the "from" of its start
// events: EV_START enters phase 0 from 13, EV_START_LAST phase 10 from 14.
constexpr int LEFT_TO_PREVIOUS = 13;
constexpr int LEFT_TO_NEXT = 14;

constexpr int ANY_PHASE = -1;
constexpr int NO_PHASE = -2;
constexpr int LESSON_LABELS = -1;  // the lesson's own label mask

constexpr int phase_bit(int phase) {
  return 1 << phase;
}

extern const int next_table[ROW_PHASE_COUNT];
// The messages of the phases; phases 0 and 9 (nullptr here) name the
// lesson's keys and come from its record.
extern const char* const message_table[ROW_PHASE_COUNT];
extern const int prev_table[ROW_PHASE_COUNT];

// How each phase prompts and takes keys.
enum phase_prompt { PROMPT_NONE, PROMPT_GUIDED, PROMPT_CHARACTER, PROMPT_STRIP };
enum phase_strike { STRIKE_NONE, STRIKE_PRESS, STRIKE_LABELLED };
struct row_phase {
  phase_prompt prompt;  // a practice phase has a prompt
  int failed;           // the retry message of a practice phase
  phase_strike strike;  // how a key struck in this phase is lit
};
extern const row_phase row_phases[ROW_PHASE_COUNT];

// What entering a phase does, besides the phase change. "From" conditions
// name the phase the lesson comes from (ANY_PHASE, NO_PHASE or a phase).
struct phase_entry {
  int labels_from;  // arriving from here sets the labels ...
  int labels;       // ... to this mask (LESSON_LABELS or 0)
  bool new_string;  // adaptive after the lesson's weighted phases, else plain
  bool timed;       // 30 seconds, and the timer started unless it runs
  int whole_from;   // arriving from here repaints the whole window, otherwise the text area
  int stale_from;   // arriving from here the keyboard snapshot is taken again
};

// The lower-row and number lessons' rule: labels, a whole repaint and a new
// snapshot on every entry, a new string for every practice phase.
extern const phase_entry every_entry_rule[ROW_PHASE_COUNT];

struct row_lesson {
  int step;
  row_lesson_state* state;
  // The number lesson reads its key range, labels and title from the step
  // tables with the current step, and sets the key range on every entry.
  bool follows_current_step;
  const char* intro;           // phase 0's message
  const char* timed_intro;     // phase 9's message
  const phase_entry* entries;  // indexed by the phase entered
  int weighted_after;          // phase_bit of each phase after which a new string is weighted
  bool start_last_hides_labels;
  bool keyset_plain_and_stop;  // on a key-set change: plain string and stop_timer, then re-entry
};

extern const row_lesson upper_row_lesson;
extern const row_lesson lower_row_lesson;
extern const row_lesson number_lesson;
extern const row_lesson symbols_lesson;

row_lesson_state& state_of(const row_lesson& lesson);
// The lesson on the row machine that runs the step, once its handler has
// had an event; null for another step.
const row_lesson* row_lesson_of(int step);
void enter_phase(const row_lesson& lesson, HDC surface, int from, int to);
int next_phase(const row_lesson& lesson, HDC surface, int phase);
int prev_phase(const row_lesson& lesson, HDC surface, int phase);
int fail_phase(const row_lesson& lesson, HDC surface, int phase);
const char* row_message(const row_lesson& lesson, int phase);
void row_lesson_step(const row_lesson& lesson, HDC surface, int event, int key);
