// The step handlers of the course.
#pragma once

#include "platform/win.h"

// Gives the handlers one shared signature, a surface, an event and a key, so a caller can run any
// step the same way.
void basics_step(HDC surface, int event, int key);
void home_row_step(HDC surface, int event, int key);
void upper_row_step(HDC surface, int event, int key);
void lower_row_step(HDC surface, int event, int key);
void number_step(HDC surface, int event, int key);
void word_game_step(HDC surface, int event, int key);
void resume_step(HDC surface, int event, int key);
// Also declared in lessons/japanese.h: change both together, as differing parameters would quietly
// declare an overload.
void japanese_step(HDC surface, int event, int key);
void symbols_step(HDC surface, int event, int key);
void weak_keys_step(HDC surface, int event, int key);
