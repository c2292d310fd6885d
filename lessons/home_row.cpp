// Step 1: the home-row lesson.
#include "lessons/home_row.h"

#include "lessons/lessons.h"

int home_drill_phase = 0;
int home_run_state = 0;
bool run_timed_out = false;

void home_row_step(HDC, int, int) {}
