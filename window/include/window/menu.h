// The menu commands.
#pragma once

#include "platform/win.h"

void do_command(HDC surface, int command, HINSTANCE instance, HWND window);

// Smooth drawing on or off for this run, as the item's check mark shows it,
// without writing the settings file (the replay runner's `smooth`); the
// window is drawn again.
void set_smooth_drawing(bool on);
