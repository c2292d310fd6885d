// Program-wide handles and flags of the main window.
#include "host/app_state.h"

// Defines the shared globals and their start values, which reset_app_state repeats by hand, so a
// global added here needs a line there too.
HWND main_window = nullptr;
HINSTANCE app_instance = nullptr;
HBITMAP lefthand = nullptr;
HBITMAP righthand = nullptr;
HACCEL key_accel = nullptr;
bool window_resized = false;
int last_key_down = 0;

void panic(const char* text) {
  MessageBox(nullptr, text, "PANIC", MB_OK);
}

void reset_app_state() {
  // The handles are only forgotten here; no window, bitmap or accelerator table is destroyed.
  main_window = nullptr;
  app_instance = nullptr;
  lefthand = nullptr;
  righthand = nullptr;
  key_accel = nullptr;
  window_resized = false;
  last_key_down = 0;
}
