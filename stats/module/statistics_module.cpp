// The entry of the statistics window's module, which the program looks up
// by this name once it has loaded the module.
#include "stats/statistics_window.h"

extern "C" __attribute__((visibility("default"))) statistics_window_hooks zorvanta_statistics_hooks() {
  return statistics_hooks();
}
