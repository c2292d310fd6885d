#include "core/main_window.h"
#include "platform/entry.h"
#include "resources/resources.h"

int main(int argc, char** argv) { return platform_main(argc, argv, &zorvanta_resources, WinMain); }
