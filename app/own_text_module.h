// The window of one's own texts, loaded from its module the first time
// 自分の文章で練習... opens it.
#pragma once

#include "window/own_text_menu.h"

// Hooks for the item: the first open loads the module (and says so in a
// message box when it cannot); until then the end of the program has no
// window to close.
own_text_window_hooks own_text_module_hooks();
