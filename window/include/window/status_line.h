// The line under the drawing: its font grown with the window, and the
// drills' count or result (lessons/drill_status.h) shown in it in place of
// the result line.
#pragma once

#include "platform/win.h"

// The font for the window's size now, once the size message is handled.
void size_status_line(HWND window);
// What the drills say now; after every message the window procedure handles.
void show_drill_status(HWND window);

// Back to the start values, for a fresh program in the same process.
void reset_status_line_state();
