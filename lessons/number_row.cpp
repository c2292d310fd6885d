/*
 * Satisfies the number step's declaration with a handler that ignores its arguments.
 */
#include "lessons/lessons.h"

void number_step(HDC, int, int) {}
