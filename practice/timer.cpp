// The one-second countdown timer and the miss sound.
#include "practice/timer.h"

bool timer_active;
int remaining_seconds;

bool timer_running() { return timer_active; }
void start_timer(UINT) {}
void stop_timer() {}
void draw_countdown(HDC, int) {}
void draw_countdown_number(HDC, int) {}
void invalidate_countdown(HDC) {}
void play_miss_sound() {}
