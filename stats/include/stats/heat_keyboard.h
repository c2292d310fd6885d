// The statistics window's keyboard: the program's own keyboard drawing, at
// the size the window wants, each key painted in a colour of its own, onto
// a bitmap through the window-system layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win.h"

constexpr COLORREF UNTINTED = 0xFFFFFFFF;
constexpr int NO_KEY_HERE = 0;

struct keyboard_picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  std::vector<std::uint8_t> keys;     // the key code under each pixel, NO_KEY_HERE between keys
};

// The whole keyboard, every legend shown, as large as fits in width x height
// with its keys in the proportions of the tutor's window (fifteen key widths
// by five rows). Keys whose tint is UNTINTED stay as drawn.
keyboard_picture draw_tinted_keyboard(int width, int height, const COLORREF tints[256]);
