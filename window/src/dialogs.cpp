// The practice-key dialog "ConfigDialog" and the version box
// "VersionDialog": their procedures and the procedure instances that
// DialogBox is given.
//
// Sections:
//   1. The practice-key dialog
//   2. The version box
//   3. Procedure instances
#include "window/dialogs.h"

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "resources/ids.h"
#include "window/command_line.h"

int saved_key_set = KEYSET_LETTERS_DIGITS;
FARPROC prkey_dlg_instance = nullptr;
FARPROC version_dlg_instance = nullptr;

namespace {

// ---------------------------------------------------------------------------
// 1. The practice-key dialog
// ---------------------------------------------------------------------------

// The radio buttons are plain ones: the procedure sets their marks itself.
void mark_key_set(HWND dialog, int key_set) {
  CheckRadioButton(dialog, KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS, key_set);
}

// The lesson on screen hears of the change while the dialog is still open,
// and restarts its phase with keys of the new set before the file is
// written.
void tell_lesson_and_store_key_set() {
  HDC surface = GetDC(main_window);
  call_current_step(surface, EV_KEYSET_CHANGED, OK_BUTTON);
  ReleaseDC(main_window, surface);
  write_setting("Symbol", practice_key_set == KEYSET_ALL_KEYS ? "on" : "off");
}

void prkey_command(HWND dialog, int command) {
  switch (command) {
    case KEYSET_LETTERS_DIGITS:
    case KEYSET_ALL_KEYS:
      // The choice takes effect at once; Cancel takes it back.
      mark_key_set(dialog, command);
      practice_key_set = command;
      break;
    case OK_BUTTON:
      // Switching away and back again is no change: nothing is sent or
      // written.
      if (practice_key_set != saved_key_set) tell_lesson_and_store_key_set();
      EndDialog(dialog, 1);
      break;
    case CANCEL_BUTTON:  // also Esc and Close on the system menu
      practice_key_set = saved_key_set;
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
}

}  // namespace

BOOL PRKEY_DLG_PROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      saved_key_set = practice_key_set;
      mark_key_set(dialog, practice_key_set);
      return TRUE;
    case WM_COMMAND:
      prkey_command(dialog, static_cast<int>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// 2. The version box
// ---------------------------------------------------------------------------

// Only OK (or Enter) closes the box; Esc, command 2, is left alone, so the
// box stays open.
BOOL VERSION_DLG_PROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetDlgItemText(dialog, VERSION_NUMBER_TEXT, PROGRAM_VERSION);
    return TRUE;
  }
  if (message == WM_COMMAND && static_cast<int>(wParam) == OK_BUTTON) EndDialog(dialog, 1);
  return FALSE;
}

// ---------------------------------------------------------------------------
// 3. Procedure instances
// ---------------------------------------------------------------------------

namespace {

// A procedure instance that cannot be made is reported; the dialog then
// fails to open later, which do_command reports in its turn.
FARPROC make_dialog_instance(DLGPROC procedure, HINSTANCE instance) {
  FARPROC made = MakeProcInstance(reinterpret_cast<FARPROC>(procedure), instance);
  if (made == nullptr) panic("MakeProcInstance fail (init_for_dialog)");
  return made;
}

}  // namespace

void init_for_dialog(HINSTANCE instance) {
  prkey_dlg_instance = make_dialog_instance(PRKEY_DLG_PROC, instance);
  version_dlg_instance = make_dialog_instance(VERSION_DLG_PROC, instance);
}

void free_dialog_procs() {
  FreeProcInstance(prkey_dlg_instance);
  FreeProcInstance(version_dlg_instance);
}

void reset_dialogs_state() {
  saved_key_set = KEYSET_LETTERS_DIGITS;
  prkey_dlg_instance = nullptr;
  version_dlg_instance = nullptr;
}
