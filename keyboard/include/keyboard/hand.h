// The hand and finger guide drawn over the keyboard.
#pragma once

#include "platform/win.h"

void finger_offset(int finger, int& x, int& y);
// The hand picture's top-left corner for a key; false when it has none.
bool hand_position(int code, int& x, int& y);
void blend_hand(HDC surface, int x, int y, int finger);
// How many rows the hand drawn at height y covers: the picture's, and with
// smooth drawing its arm on to the bottom of the client area.
int hand_drawn_height(int y);
// Forgets the smooth hands' masks and brushes, which the layer's reset has
// freed, for a fresh program in the same process.
void reset_smooth_hands();
void show_hand(HDC surface, int code);
void hide_hand(HDC surface, int code);
void clear_key_marks(HDC surface, int code);
// A struck key let go while the target stays lit with the hand on it.
void release_beside_target(HDC surface, int code, int target);
void invalidate_hand(HDC surface, int code);
