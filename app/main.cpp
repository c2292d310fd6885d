#include "own_text_module.h"
#include "platform/entry.h"
#include "resources/resources.h"
#include "statistics_module.h"
#include "window/command_line.h"
#include "window/main_window.h"
#include "window/records_menu.h"

int main(int argc, char** argv) {
  keep_running_past_file_size_limit();
  // The options answer without a window, and so without a graphical session.
  int status = 0;
  if (run_command_line(argc, argv, &status)) return status;
  statistics_window = statistics_module_hooks();
  own_text_window = own_text_module_hooks();
  return platform_main(argc, argv, &zorvanta_resources, WinMain);
}
