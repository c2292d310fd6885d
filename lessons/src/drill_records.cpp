#include "lessons/drill_records.h"

#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "records/recorder.h"
#include "resources/ids.h"

void start_drill_record(int step, int stage) {
  remember_practised(STEPS_PRACTISED);
  record_start({stage == TIMED_STAGE ? RUN_TIMED : RUN_DRILL, step, stage, NO_LEVEL, practice_key_set});
}

// In a shifted plan the right key with its Shift is a right press of both;
// the right key without Shift is charged to the Shift a touch typist holds
// for it.
void record_drill_key(int key) {
  int asked = current_key();
  if (!practice_is_shifted() || key != asked) {
    record_key(asked, recorded_key(key, asked));
  } else if (GetKeyState(KEY_SHIFT) < 0) {
    record_key(key, key);
    record_shift_held(held_shift_for(key));
  } else {
    record_key(shift_of_other_hand(key), key);
  }
}

void end_drill_record() {
  record_end(RUN_TYPED, is_passed());
}

int recorded_key(int pressed, int asked) {
  return pressed == KEY_SHIFT ? held_shift_for(asked) : pressed;
}
