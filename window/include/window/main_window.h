// The main window: start-up, the window procedure and shutdown.
#pragma once

#include "platform/win.h"

LRESULT MAIN_WINDOW_PROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WinMain in three pieces so that the scripted runner can run the same
// start-up and shutdown around its own loop. app_start returns GO_ON_TO_LOOP
// when the program should go on to its message loop, otherwise the exit code.
constexpr int GO_ON_TO_LOOP = -2;
int app_start(HINSTANCE instance, HINSTANCE previous, int show);
// One message through the accelerators and to its window.
void dispatch_one(MSG& msg);
int app_message_loop();
void app_shutdown();
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);
