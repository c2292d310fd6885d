// The practice-key dialog and the version box.
#pragma once

#include "platform/win.h"

extern int saved_key_set;
extern FARPROC prkey_dlg_instance;
extern FARPROC version_dlg_instance;

BOOL PRKEY_DLG_PROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL VERSION_DLG_PROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void init_for_dialog(HINSTANCE instance);
void free_dialog_procs();

// Back to the start values, for a fresh program in the same process.
void reset_dialogs_state();
