// The practice strip of the timed drills.
#pragma once

#include "platform/win.h"

void draw_practice_strip(HDC surface, int wrong_key);
