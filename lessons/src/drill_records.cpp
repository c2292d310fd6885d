/*
 * Passes a lesson run's start, keys and end to the recorder, in that order.
 */
#include "lessons/drill_records.h"

#include "host/settings.h"
#include "practice/cursor.h"
#include "records/recorder.h"

void start_drill_record(int step, int stage) {
  record_start({stage == TIMED_STAGE ? RUN_TIMED : RUN_DRILL, step, stage, NO_LEVEL, practice_key_set});
}

// Must come before advance_key(), while current_key() is still the key asked for.
void record_drill_key(int key) {
  record_key(current_key(), key);
}

void end_drill_record() {
  record_end(RUN_TYPED, is_passed());
}
