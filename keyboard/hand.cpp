// Hand guide: temporary definitions so that the program links.
#include "keyboard/hand.h"

void finger_offset(int, int&, int&) {}
bool hand_position(int, int&, int&) { return false; }
void blend_hand(HDC, int, int, int) {}
void show_hand(HDC, int) {}
void hide_hand(HDC, int) {}
void clear_key_marks(HDC, int) {}
void invalidate_hand(HDC, int) {}
