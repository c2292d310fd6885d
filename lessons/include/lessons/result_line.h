// The line under the drawing that shows the last result, in the words of the
// lessons' own screens: the step and stage of a drill, the course and level
// of the word game and the Japanese course.
#pragma once

#include <string>

#include "records/run.h"

// "前回：中段の練習 練習2 ― 30打 ミス3回 92打/分 合格" (Shift-JIS): the run's
// name and part, the right keys, the misses, keys a minute and the verdict.
// "" for no run.
std::string result_line(const run_record* run);
