/*
 * Takes the lower-row step's events and returns without drawing or changing state.
 */
#include "lessons/lessons.h"

void lower_row_step(HDC, int, int) {}
