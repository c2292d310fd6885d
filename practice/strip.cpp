// The practice strip of the timed drills.
#include "practice/strip.h"

void draw_practice_strip(HDC, int) {}
