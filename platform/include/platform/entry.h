// Starting a program on the window-system layer.
#pragma once

#include "platform/resources.h"
#include "platform/win.h"

using win_main_fn = int (*)(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);

// The real program's main(): refuses to start without a graphical session
// (one clear line on stderr, exit status 1), starts the toolkit, makes the
// instance from the resources and calls win_main. The previous-instance
// argument is not null when another copy runs for this user; that is told by
// a lock in a folder only the user can write (the runtime folder when it is
// such a folder, else one under the cache folder), which the system drops
// when a copy dies, so a crashed copy never locks the user out.
int platform_main(int argc, char** argv, const ResourceTable* resources, win_main_fn win_main);

// A limit on the size of files (ulimit -f) then makes a write past it fail
// with EFBIG, which the program takes for a full disk (one message, and it
// carries on), instead of ending the program with SIGXFSZ. The first thing
// main() does.
void keep_running_past_file_size_limit();

// For tests and the scripted runner: starts the toolkit on its offscreen
// platform (no display needed) and puts the layer in scripted mode. Safe to
// call more than once.
void platform_init_headless(int argc, char** argv);
