// The course: one handler per step, indexed by the step number; then the
// resume screen and the Japanese course.
#include "host/host.h"
#include "lessons/lessons.h"

const step_handler course_steps[STEP_COUNT] = {
    basics_step, home_row_step,  upper_row_step, lower_row_step,
    number_step, word_game_step, resume_step,    japanese_step,
};
