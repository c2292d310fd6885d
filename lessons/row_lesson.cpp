// The machine shared by the upper-row, lower-row and number lessons.
#include "lessons/row_lessons.h"

row_lesson_state row_lessons[3] = {};

const int step_row_mask[5] = {15, 4, 6, 14, 15};
const int step_key_count[5] = {0, 11, 23, 33, 47};
const char* const step_title[5] = {"", "", "", "", ""};
