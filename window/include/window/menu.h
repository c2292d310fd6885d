// The menu commands.
#pragma once

#include "platform/win.h"

void do_command(HDC surface, int command, HINSTANCE instance, HWND window);
