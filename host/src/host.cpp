// The lesson host: the step state, navigation between steps and the step
// menu.
//
// Sections:
//   1. State and names
//   2. Calling handlers
//   3. Navigation
//   4. The step menu and the resume screen
#include "host/host.h"

#include "host/app_state.h"
#include "host/settings.h"
#include "resources/ids.h"
#include "resources/resources.h"

// ---------------------------------------------------------------------------
// 1. State and names
// ---------------------------------------------------------------------------

const step_handler* step_table = nullptr;

int current_step = 0;
int unlocked_step = 0;
int sub_step = 0;

// ---------------------------------------------------------------------------
// 2. Calling handlers
// ---------------------------------------------------------------------------

namespace {

// Navigation enters a step with the null surface: the entered handler only
// sets its state and asks for a repaint.
void enter_step(int event) {
  call_current_step(nullptr, event, 0);
}

}  // namespace

// The step menu's item text, the one place the steps are named.
const char* step_name(int step) {
  if (step < 0 || step > LAST_COURSE_STEP) return "";
  return menu_item_name(FIRST_STEP_COMMAND + step);
}

void call_current_step(HDC surface, int event, int key) {
  // A table that was never set up, or a step number outside it, would send
  // the call through a wild pointer; such an event is dropped instead.
  if (step_table == nullptr || current_step < 0 || current_step >= STEP_COUNT) return;
  step_handler handler = step_table[current_step];
  if (handler != nullptr) handler(surface, event, key);
}

// ---------------------------------------------------------------------------
// 3. Navigation
// ---------------------------------------------------------------------------

int clamp_step(int requested) {
  if (requested < 0) return 0;
  // A locked step is never reached, and neither is the resume screen.
  if (requested > unlocked_step) return current_step;
  return requested;
}

int select_step(int requested) {
  current_step = clamp_step(requested);
  if (current_step == requested) enter_step(EV_START);
  return current_step;
}

namespace {

// One step forward or back: the entered step gets its start event only when
// the step changed.
int move_step(int delta, int event) {
  int old = current_step;
  current_step = clamp_step(old + delta);
  if (current_step != old) enter_step(event);
  return current_step;
}

}  // namespace

int next_step() {
  return move_step(+1, EV_START);
}

int prev_step() {
  return move_step(-1, EV_START_LAST);
}

int complete_step() {
  if (unlocked_step <= current_step) {
    unlocked_step = current_step + 1;
    write_setting_number("Step", unlocked_step);
    update_step_menu();
  }
  return next_step();
}

// ---------------------------------------------------------------------------
// 4. The step menu and the resume screen
// ---------------------------------------------------------------------------

void update_step_menu() {
  HMENU menu = GetMenu(main_window);
  for (int k = unlocked_step + 1; k <= LAST_COURSE_STEP; ++k) EnableMenuItem(menu, k, MF_GRAYED);
  for (int k = unlocked_step; k >= 0; --k) EnableMenuItem(menu, k, MF_ENABLED);
  UINT japanese = unlocked_step >= JAPANESE_OPEN_STEP ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(menu, JAPANESE_ROMAJI_COMMAND, japanese);
  EnableMenuItem(menu, JAPANESE_KANA_COMMAND, japanese);
}

void show_resume_screen() {
  if (unlocked_step == 0) return;
  current_step = RESUME_STEP;
  enter_step(EV_START);
}

int select_japanese_step(int command) {
  if (unlocked_step < JAPANESE_OPEN_STEP) return current_step;
  current_step = JAPANESE_STEP;
  call_current_step(nullptr, EV_START, command);
  return current_step;
}

void reset_host_state() {
  step_table = nullptr;
  current_step = 0;
  unlocked_step = 0;
  sub_step = 0;
}
