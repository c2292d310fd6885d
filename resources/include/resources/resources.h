// The program's resources: menu "MainMenu", accelerators "KeyAccel", the
// dialogs "ConfigDialog" and "VersionDialog", the hand bitmaps, the class
// icon and the other files installed with the program.
#pragma once

#include "platform/resources.h"

extern const ResourceTable zorvanta_resources;

// The text of the menu's item with this command as the screens name it:
// without its mnemonic ("(&R)") and without the accelerator after the tab
// (Shift-JIS). "" for a command that has no item.
const char* menu_item_name(int command);
