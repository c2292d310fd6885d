// Where the drills (steps 1 to 4) stand: which of their phases are practice
// phases, in which a string of the lesson's keys is typed, which one runs
// against the countdown. The lessons
// work from these; the tests and the fuzzer ask here instead of keeping
// lists of their own.
#pragma once

#include "lessons/row_lessons.h"

// The home-row lesson's sub-steps (sub_step) and its timed run's states
// (home_run_state).
constexpr int HOME_INTRO_SUB_STEP = 0;
constexpr int HOME_DRILL_SUB_STEP = 1;
constexpr int HOME_RUN_SUB_STEP = 2;
constexpr int HOME_RUN_INTRO = 0;
constexpr int HOME_RUN_RUNNING = 1;
constexpr int HOME_RUN_RETRY = 2;

// The home-row drill's practice phases (home_drill_phase): the key coloured
// with the hand on it, then the key only, then without legends. Its timed
// run is the practice phase of the last sub-step while it is running.
inline constexpr int HOME_DRILL_PRACTICE_PHASES[] = {0, 3, 6};
bool is_home_drill_practice(int phase);

// The row lessons' (steps 2 to 4) practice phases are the phases with a
// prompt (row_phases in lessons/row_lesson.h); TIMED_PHASE is the timed one.
constexpr int FIRST_ROW_STEP = 2;
constexpr int LAST_ROW_STEP = 4;
bool is_row_practice(int phase);

// The current step is a drill in a practice phase, or in its timed one.
bool in_practice_phase();
bool in_timed_phase();
