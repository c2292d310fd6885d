// The drill machine that the upper-row, lower-row and number lessons and the
// symbols drill share, with their 13 phases, and the data by which they
// differ. Each lesson's source holds only its row_lesson record; the machine
// in row_lesson.cpp does the rest. The weak-key drill runs on the same
// machine with phases of its own and a text of its own.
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

// The phases of a lesson: where Next (Space, EV_NEXT or a passed run) and
// Previous lead from each, how each prompts, and its message (nullptr for
// the lesson's own: row_lesson::message, or its intro texts).
struct phase_table {
  int count;
  const int* next;
  const int* prev;
  const row_phase* phases;
  const char* const* messages;
};
// The row lessons' 13 phases: next_table, prev_table, row_phases and
// message_table.
extern const phase_table row_phase_table;

// What the practice phases type, a key at a time. The row lessons type the
// practice engine's string (practice_engine_text, with the plan's Shift); a
// lesson with a text of its own hands in its own operations.
struct drill_text {
  int (*current)();                        // the key asked now; 0 once the text is typed
  bool (*shifted)();                       // the key asked now is struck with Shift
  int (*advance)();                        // on to the next key: it, or 0 at the end
  void (*count_miss)();                    // a miss charged to the key asked
  bool (*passed)();                        // the pass test, once the text is typed
  void (*renew)(bool weighted);            // a fresh text, weighted by the last misses or not
  void (*start_run)(int step, int stage);  // the run's record starts
};
extern const drill_text practice_engine_text;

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
  // The machine's parts a lesson may give its own; the row lessons keep
  // these.
  const phase_table* table = &row_phase_table;
  const drill_text* text = &practice_engine_text;
  bool guided_miss_sounds = false;  // a miss in a guided phase sounds too
  // Called when a phase has been entered, before its repaint; a message of
  // the lesson's own (nullptr for none); drawing over a phase's screen once
  // the table's has been drawn.
  void (*entered)(int phase) = nullptr;
  const char* (*message)(int phase) = nullptr;
  void (*paint)(HDC surface, int phase) = nullptr;
};

extern const row_lesson upper_row_lesson;
extern const row_lesson lower_row_lesson;
extern const row_lesson number_lesson;
extern const row_lesson symbols_lesson;

row_lesson_state& state_of(const row_lesson& lesson);
// Whether a phase of the lesson is one of its practice phases (one with a
// prompt).
bool is_practice_phase(const row_lesson& lesson, int phase);
// The lesson on the row machine that runs the step, once its handler has
// had an event; null for another step.
const row_lesson* row_lesson_of(int step);
void enter_phase(const row_lesson& lesson, HDC surface, int from, int to);
int next_phase(const row_lesson& lesson, HDC surface, int phase);
int prev_phase(const row_lesson& lesson, HDC surface, int phase);
int fail_phase(const row_lesson& lesson, HDC surface, int phase);
const char* row_message(const row_lesson& lesson, int phase);
void row_lesson_step(const row_lesson& lesson, HDC surface, int event, int key);
