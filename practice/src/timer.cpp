// The one-second countdown timer, the red read-out of the seconds left and
// the miss sound.
#include "practice/timer.h"

#include <cstdio>

#include "host/app_state.h"
#include "host/settings.h"
#include "platform/sjis.h"
#include "screen/metrics.h"

bool timer_active;
int remaining_seconds;

namespace {

// The read-out's number and its repaint square start at the middle of the
// window, a quarter row down; the label starts 5/3 key widths further left
// so that the number lands in the label's blank gap.
int number_x() {
  return client_width / 2;
}
int readout_y() {
  return row_height / 4;
}
int label_x() {
  return number_x() - (5 * key_width) / 3;
}
// Two digits wide. The height is the same side, but at least nine tenths
// of the read-out's font cell: in a window much taller than wide the side
// alone would leave the lower part of the old digits standing.
int square_width() {
  return (2 * key_width) / 3;
}
int square_height() {
  int side = square_width();
  int digits = (3 * row_height) / 5;
  return side > digits ? side : digits;
}

void draw_readout_text(HDC surface, int x, const char* text, int length) {
  HFONT displaced = SelectObject(surface, medium_kana_font);
  SetTextColor(surface, CAPTION_RED);
  TextOut(surface, x, readout_y(), text, length);
  SelectObject(surface, displaced);
}

}  // namespace

bool timer_running() {
  return timer_active;
}

// Starting again replaces a running timer, so no check is made first.
void start_timer(UINT milliseconds) {
  if (SetTimer(main_window, countdown_timer_id, milliseconds, nullptr) == 0)
    panic("fail to SetTimer");
  else
    timer_active = true;
}

void stop_timer() {
  if (timer_active) KillTimer(main_window, countdown_timer_id);
  timer_active = false;
}

void draw_countdown(HDC surface, int seconds) {
  draw_readout_text(surface, label_x(), SJ("あと    秒"), SJ_LEN("あと    秒"));
  draw_countdown_number(surface, seconds);
}

void draw_countdown_number(HDC surface, int seconds) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, "%d", seconds);
  draw_readout_text(surface, number_x(), digits, length);
}

void invalidate_countdown(HDC) {
  int left = number_x();
  int top = readout_y();
  HRGN square = CreateRectRgn(left, top, left + square_width(), top + square_height());
  InvalidateRgn(main_window, square, TRUE);
  DeleteObject(square);
}

void play_miss_sound() {
  if (sound_on) sndPlaySound("zorvan.wav", SND_ASYNC);
}

void reset_timer_state() {
  timer_active = false;
  remaining_seconds = 0;
}
