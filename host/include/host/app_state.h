// Program-wide handles and flags of the main window, read by the drawing and
// lesson layers.
#pragma once

#include "platform/win.h"

extern HWND main_window;
extern HINSTANCE app_instance;
extern HBITMAP lefthand;
extern HBITMAP righthand;
extern HACCEL key_accel;
// Set by every size message, cleared after every paint: a lesson's paint
// takes its keyboard snapshot again while it is set.
extern bool window_resized;
extern int last_key_down;

// The message box of a failed window-system call: no owner, caption "PANIC".
void panic(const char* text);

// Back to the start values, for a fresh program in the same process.
void reset_app_state();
