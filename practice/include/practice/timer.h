// The one-second countdown timer and the miss sound.
#pragma once

#include "platform/win.h"

constexpr UINT countdown_timer_id = 1;

extern bool timer_active;
extern int remaining_seconds;

bool timer_running();
void start_timer(UINT milliseconds);
void stop_timer();
void draw_countdown(HDC surface, int seconds);
void draw_countdown_number(HDC surface, int seconds);
void invalidate_countdown(HDC surface);
void play_miss_sound();

// Back to the start values, for a fresh program in the same process.
void reset_timer_state();
