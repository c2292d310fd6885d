// The entry of the window's module, which the program looks up by this name
// once it has loaded the module.
#include "owntext/own_text_window.h"

extern "C" __attribute__((visibility("default"))) own_text_window_hooks zorvanta_own_text_hooks() {
  return own_text_hooks();
}
