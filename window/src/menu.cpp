// The menu commands: what each item of "MainMenu" and each accelerator of
// "KeyAccel" does once its command reaches the main window.
#include "window/menu.h"

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "resources/ids.h"
#include "window/dialogs.h"
#include "window/own_text_menu.h"
#include "window/records_menu.h"
#include "window/status_line.h"

namespace {

// A step chosen from the menu starts from its beginning, even the current
// one. The countdown stops first so that no tick of a timed drill reaches
// the step entered. A greyed item never gets here.
void choose_step(int command) {
  stop_timer();
  record_leave();
  select_item(command);
}

// An item of a step's row that has a lesson; an item of a row without one
// is carried out below like the menu's other items.
bool is_step_item(int command) {
  const course_step* row = step_of_command(command);
  return row != nullptr && row->handler != nullptr;
}

// An item that switches a preference on and off, and the key it is kept
// under in the settings file.
struct preference_item {
  int command;
  const char* key;
  void (*use)(bool on);
};

void use_sound(bool on) {
  sound_on = on;
}

// Smooth drawing changes every text and the hand: the whole window is drawn
// again, and the lessons retake their keyboard snapshots.
void use_smooth(bool on) {
  use_smooth_drawing(on);
  window_resized = true;
  InvalidateRect(main_window, nullptr, TRUE);
  size_status_line(main_window);
}

constexpr preference_item preference_items[] = {
    {SOUND_COMMAND, "Sound", use_sound},
    {SMOOTH_COMMAND, "Smooth", use_smooth},
};

// The check mark, not the program's flag, decides the direction, so the two
// can never drift apart for long: every use flips the mark and the flag
// follows it.
void toggle_preference(HWND window, int command) {
  for (const preference_item& item : preference_items) {
    if (item.command != command) continue;
    HMENU menu = GetMenu(window);
    bool on = (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) == 0;
    CheckMenuItem(menu, command, on ? MF_CHECKED : MF_UNCHECKED);
    item.use(on);
    write_setting(item.key, on ? "on" : "off");
  }
}

// Only the opening of a dialog is checked; what the user chose is the
// procedure's business.
void open_dialog(HINSTANCE instance, const char* name, HWND window, FARPROC procedure) {
  if (DialogBox(instance, name, window, procedure) == -1) panic("DialogBox() fail");
}

}  // namespace

void set_smooth_drawing(bool on) {
  CheckMenuItem(GetMenu(main_window), SMOOTH_COMMAND, on ? MF_CHECKED : MF_UNCHECKED);
  use_smooth(on);
}

void do_command(HDC surface, int command, HINSTANCE instance, HWND window) {
  if (is_step_item(command)) {
    choose_step(command);
    return;
  }
  switch (command) {
    case EXIT_COMMAND:
      SendMessage(window, WM_CLOSE, 0, 0);
      break;
    case SOUND_COMMAND:
    case SMOOTH_COMMAND:
      toggle_preference(window, command);
      break;
    case PRACTICE_KEYS_COMMAND:
      open_dialog(instance, "ConfigDialog", window, prkey_dlg_instance);
      break;
    // What Previous and Next mean is the lesson's decision.
    case PREVIOUS_COMMAND:
      call_current_step(surface, EV_PREV, PREVIOUS_COMMAND);
      break;
    case NEXT_COMMAND:
      call_current_step(surface, EV_NEXT, NEXT_COMMAND);
      break;
    case HELP_COMMAND:
      WinHelp(window, "zorvan.hlp", HELP_CONTENTS, 0);
      break;
    case VERSION_COMMAND:
      open_dialog(instance, "VersionDialog", window, version_dlg_instance);
      break;
    case OWN_TEXT_COMMAND:
      show_own_text_window(window);
      break;
    case SHOW_RECORDS_COMMAND:
      show_statistics(window);
      break;
    case EXPORT_RECORDS_COMMAND:
      export_records(window);
      break;
    default:
      break;
  }
}
