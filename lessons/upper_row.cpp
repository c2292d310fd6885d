/*
 * The step returns at once and leaves the surface as it was.
 */
#include "lessons/lessons.h"

void upper_row_step(HDC, int, int) {}
