// Resume screen: temporary definition so that the program links.
#include "lessons/lessons.h"

void resume_step(HDC, int, int) {}
