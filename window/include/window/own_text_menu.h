// The item 自分の文章で練習...: the window of one's own texts.
#pragma once

#include "platform/win.h"

// The window is a library of its own above this one (owntext/), which the
// program (as a module) and the runner hand in here. Without it the item
// does nothing.
struct own_text_window_hooks {
  // Opens the window, or raises it when it is open.
  void (*open)(HWND owner);
  // The program ends: what the learner pasted is kept.
  void (*close)();
};
extern own_text_window_hooks own_text_window;

void show_own_text_window(HWND window);
void close_own_text_window_if_open();
