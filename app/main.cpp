#include "platform/entry.h"
#include "resources/resources.h"
#include "window/main_window.h"

int main(int argc, char** argv) {
  return platform_main(argc, argv, &zorvanta_resources, WinMain);
}
