// Whether the current step is in a practice phase, from the lessons' state.
#include "lessons/drill_phases.h"

#include "host/host.h"
#include "lessons/home_row.h"
#include "lessons/row_lesson.h"
#include "resources/ids.h"

namespace {

bool is_row_step(int step) {
  return step >= FIRST_ROW_STEP && step <= LAST_ROW_STEP;
}

// Call only after is_row_step(current_step) holds: FIRST_ROW_STEP reads entry 0, and an earlier
// step would index below the array.
int current_row_phase() {
  return row_lessons[current_step - FIRST_ROW_STEP].lesson_phase;
}

// home_run_state can still say running after the user moves to another step, so step and sub-step
// are tested too.
bool in_home_run() {
  return current_step == HOME_ROW_STEP && sub_step == HOME_RUN_SUB_STEP && home_run_state == HOME_RUN_RUNNING;
}

}  // namespace

bool in_practice_phase() {
  if (current_step == HOME_ROW_STEP && sub_step == HOME_DRILL_SUB_STEP)
    return is_home_drill_practice(home_drill_phase);
  if (is_row_step(current_step)) return is_row_practice(current_row_phase());
  return in_home_run();
}

// False throughout the home drill, even in its practice phases 0, 3 and 6.
bool in_timed_phase() {
  if (is_row_step(current_step)) return current_row_phase() == TIMED_PHASE;
  return in_home_run();
}
