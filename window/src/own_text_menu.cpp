/*
 * Opens and closes the own-text window through hooks; an unset hook makes the call do nothing.
 */
#include "window/own_text_menu.h"

own_text_window_hooks own_text_window = {};

void show_own_text_window(HWND window) {
  if (own_text_window.open != nullptr) own_text_window.open(window);
}

void close_own_text_window_if_open() {
  if (own_text_window.close != nullptr) own_text_window.close();
}
