// The statistics window of the program, loaded from its module the first
// time 成績を見る… opens it.
#pragma once

#include "window/records_menu.h"

// Hooks for the 成績 menu: the first open loads the module (and says so in
// a message box when it cannot); until then a run written or the end of the
// program has no window to tell.
statistics_window_hooks statistics_module_hooks();
