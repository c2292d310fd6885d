// The program's resources: menu "MainMenu", accelerators "KeyAccel", the
// dialogs "ConfigDialog" and "VersionDialog", the hand bitmaps, the class
// icon and the other files installed with the program.
#pragma once

#include "platform/resources.h"

extern const ResourceTable zorvanta_resources;
