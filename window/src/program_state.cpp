#include "window/program_state.h"

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "lessons/drill_status.h"
#include "lessons/home_row.h"
#include "lessons/japanese.h"
#include "lessons/row_lessons.h"
#include "lessons/weak_keys.h"
#include "lessons/word_game.h"
#include "panels/panels.h"
#include "platform/testing.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "screen/metrics.h"
#include "window/dialogs.h"
#include "window/status_line.h"

namespace {

// Each module with state of its own starts over with one call; a lesson's
// state is one struct (or one table of them), so a new field is reset with
// the rest. A new module with state adds its line here.
constexpr void (*const module_resets[])() = {
    reset_host_state,        reset_settings_state,  reset_app_state,      reset_dialogs_state,
    reset_metrics_state,     reset_smooth_hands,    reset_panels_state,   reset_key_flags,
    reset_generator_state,   reset_timer_state,     reset_recorder_state, reset_home_row_state,
    reset_row_lessons_state, reset_word_game_state, reset_japanese_state, reset_weak_drill_state,
    reset_drill_status_state, reset_status_line_state,
};

}  // namespace

void reset_program_state() {
  // The layer first: it frees the windows, objects and timers whose handles
  // the modules below forget.
  platform_test::reset();
  for (void (*reset)() : module_resets) reset();
}
