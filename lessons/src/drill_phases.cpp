// Whether the current step is in a practice phase, from the lessons' state.
#include "lessons/drill_phases.h"

#include "host/host.h"
#include "lessons/home_row.h"
#include "lessons/row_lesson.h"
#include "resources/ids.h"

namespace {

// The current step's lesson when the row machine runs it.
const row_lesson* current_row_lesson() {
  return row_lesson_of(current_step);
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
  if (const row_lesson* row = current_row_lesson())
    return is_practice_phase(*row, state_of(*row).lesson_phase);
  return in_home_run();
}

bool in_timed_phase() {
  if (const row_lesson* row = current_row_lesson())
    return row->table == &row_phase_table && state_of(*row).lesson_phase == TIMED_PHASE;
  return in_home_run();
}
