// State of the upper-row, lower-row and number lessons (steps 2, 3 and 4),
// read by tests and the scripted runner.
#pragma once

struct row_lesson_state {
  int lesson_phase;
  bool keyboard_saved;
  bool lesson_passed;
};

// Indexed by step - 2.
extern row_lesson_state row_lessons[3];

extern const int step_row_mask[5];
// The keys a drill of each step practises: the first this many practice
// keys (step 0, the basics, practises none).
inline constexpr int step_key_count[5] = {0, 11, 23, 33, 47};
extern const char* const step_title[5];

// Back to the start values, for a fresh program in the same process.
void reset_row_lessons_state();
