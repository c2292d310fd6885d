// Whether the current step is in a practice phase, from the lessons' state.
#include "lessons/drill_phases.h"

#include "host/host.h"
#include "lessons/home_row.h"
#include "lessons/row_lesson.h"
#include "resources/ids.h"

namespace {

// The state of the current step when a lesson on the row machine runs it.
const row_lesson_state* current_row_lesson() {
  const row_lesson* lesson = row_lesson_of(current_step);
  return lesson != nullptr ? &state_of(*lesson) : nullptr;
}

bool in_home_run() {
  return current_step == HOME_ROW_STEP && sub_step == HOME_RUN_SUB_STEP && home_run_state == HOME_RUN_RUNNING;
}

}  // namespace

bool in_practice_phase() {
  if (current_step == HOME_ROW_STEP && sub_step == HOME_DRILL_SUB_STEP)
    return is_home_drill_practice(home_drill_phase);
  if (const row_lesson_state* row = current_row_lesson()) return is_row_practice(row->lesson_phase);
  return in_home_run();
}

bool in_timed_phase() {
  if (const row_lesson_state* row = current_row_lesson()) return row->lesson_phase == TIMED_PHASE;
  return in_home_run();
}
