#include "lessons/drill_records.h"

#include <iterator>

#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "platform/sjis.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "records/recorder.h"
#include "resources/ids.h"

const char* stage_name(int stage) {
  static const char* const names[] = {SJ("時間制限"), SJ("練習1"), SJ("練習2"), SJ("練習3")};
  return stage >= 0 && stage < static_cast<int>(std::size(names)) ? names[stage] : "";
}

namespace {

// The keys a drill's runs were typed from: the practice-key setting where it
// trims the drill's keys, every key where the drill keeps them whole (the
// symbols drill), whatever the setting says.
int drill_key_set(int step) {
  const course_step* row = find_step(step);
  if (row != nullptr && row->plan != nullptr && !row->plan->trimmed_by_key_set) return KEYSET_ALL_KEYS;
  return practice_key_set;
}

}  // namespace

void start_drill_record(int step, int stage) {
  remember_practised(STEPS_PRACTISED);
  record_start({stage == TIMED_STAGE ? RUN_TIMED : RUN_DRILL, step, stage, NO_LEVEL, drill_key_set(step)});
}

void record_drill_key(int key) {
  record_struck_key(current_key(), practice_is_shifted(), key, GetKeyState(KEY_SHIFT) < 0);
}

// The right key with the Shift it wants is a right press of both; the right
// key without that Shift is charged to the Shift a touch typist holds for it.
void record_struck_key(int asked, bool shifted, int pressed, bool shift_held) {
  if (!shifted || pressed != asked) {
    record_key(asked, recorded_key(pressed, asked));
  } else if (shift_held) {
    record_key(asked, asked);
    record_shift_held(held_shift_for(asked));
  } else {
    record_key(shift_of_other_hand(asked), asked);
  }
}

void end_drill_record() {
  record_end(RUN_TYPED, is_passed());
}

int recorded_key(int pressed, int asked) {
  return pressed == KEY_SHIFT ? held_shift_for(asked) : pressed;
}
