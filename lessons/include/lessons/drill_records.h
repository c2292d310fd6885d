// Recording the drills' runs (records/recorder.h): each practice stage and
// each timed run of steps 1 to 4 is one run, started when its fresh string
// is shown and fed every key-down it judges.
#pragma once

// The stage of a run: 1 to 3 for the guided, plain and unlabelled stages, 0
// for the timed run.
constexpr int TIMED_STAGE = 0;
// As the screens and the result line name it: 練習1 to 練習3, and 時間制限
// for the timed run (Shift-JIS; "" for any other number).
const char* stage_name(int stage);

// Starts the run of the stage (the open one, if any, is left).
void start_drill_record(int step, int stage);
// The key-down against the key the string expects now; call it before the
// cursor moves.
void record_drill_key(int key);
// A key-down against the key asked, which may want Shift: a right key
// struck with its Shift also counts a right press of that Shift; the right
// key without the Shift it wants is a miss charged to the Shift a touch
// typist holds for it.
void record_struck_key(int asked, bool shifted, int pressed, bool shift_held);
// The string typed through: passed or not by the pass test.
void end_drill_record();

// A key pressed as the records keep it: Shift as the one held (the one a
// touch typist holds for the key asked when the keyboard did not tell).
int recorded_key(int pressed, int asked);
