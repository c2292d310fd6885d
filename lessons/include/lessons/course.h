// The table of course steps the program runs: one row per step, with its
// stored ID, its menu items, when it opens, its lesson, its drill's title,
// labels and keys (the row type is host/host.h's course_step).
//
// Adding a step is a row here, its lesson's source and its texts; the menu,
// Next and Previous, the result line, the records and the statistics
// follow from the row (docs/architecture.md, "Adding a step").
#pragma once

#include "host/host.h"

extern const course_step course_steps[];
extern const int course_step_count;

// Hands the course's own table to the host (start-up).
void use_course_steps();

// The plan of the step's row in the table in use, for its drills: key_count
// follows it. Nothing when the row has none.
void use_plan_of(int step);
