// Step 0: the basics of the home position.
#include "core/host.h"
#include "lessons/lessons.h"

void basics_step(HDC, int, int) {}
