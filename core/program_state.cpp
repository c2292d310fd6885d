#include "core/program_state.h"

#include "core/app_state.h"
#include "core/dialogs.h"
#include "core/host.h"
#include "core/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/home_row.h"
#include "lessons/row_lessons.h"
#include "lessons/word_game.h"
#include "platform/testing.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "screen/metrics.h"
#include "screen/panels.h"

void reset_program_state() {
  // The layer first: it frees the windows, objects and timers whose handles
  // the modules below forget.
  platform_test::reset();
  reset_host_state();
  reset_settings_state();
  reset_app_state();
  reset_dialogs_state();
  reset_metrics_state();
  reset_panels_state();
  reset_key_flags();
  reset_generator_state();
  reset_timer_state();
  reset_home_row_state();
  reset_row_lessons_state();
  reset_word_game_state();
}
