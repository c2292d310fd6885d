// The program's own modules, loaded when their window is first opened.
#pragma once

// The entry of the module at `path` (relative to the program) by its name,
// the module loaded at the first call; nullptr, then for good, when it
// cannot be loaded.
void* module_entry(const char* path, const char* entry);

#include "platform/win.h"

// What the learner is told when a window's module cannot be loaded; the
// window is named in Shift-JIS ("成績のウィンドウ").
void tell_module_missing(HWND owner, const char* window_name);
