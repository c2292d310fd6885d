#include "lessons/drill_records.h"

#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "practice/cursor.h"
#include "records/recorder.h"

void start_drill_record(int step, int stage) {
  remember_practised(STEPS_PRACTISED);
  record_start({stage == TIMED_STAGE ? RUN_TIMED : RUN_DRILL, step, stage, NO_LEVEL, practice_key_set});
}

void record_drill_key(int key) {
  record_key(current_key(), recorded_key(key, current_key()));
}

void end_drill_record() {
  record_end(RUN_TYPED, is_passed());
}

int recorded_key(int pressed, int asked) {
  return pressed == KEY_SHIFT ? held_shift_for(asked) : pressed;
}
