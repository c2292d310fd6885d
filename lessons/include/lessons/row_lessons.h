// State of the upper-row, lower-row and number lessons (steps 2, 3 and 4),
// read by tests and the scripted runner.
#pragma once

struct row_lesson_state {
  int lesson_phase;
  bool keyboard_saved;
  bool lesson_passed;
};

// The states of the lessons on the row machine: indexed by step - 2 for
// steps 2 to 4, then the symbols drill's.
constexpr int SYMBOLS_LESSON_STATE = 3;
constexpr int ROW_LESSON_STATES = 4;
extern row_lesson_state row_lessons[ROW_LESSON_STATES];

// Their titles, labels and keys are their rows' in the table of course
// steps (lessons/course.h).

// Back to the start values, for a fresh program in the same process.
void reset_row_lessons_state();
