// The statistics window's keyboard: the program's own keyboard drawing, at
// the size the window wants, each key painted in a colour of its own, onto
// a bitmap through the window-system layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win.h"
#include "records/statistics.h"

constexpr COLORREF UNTINTED = 0xFFFFFFFF;
constexpr int NO_KEY_HERE = 0;

struct keyboard_picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  std::vector<std::uint8_t> keys;     // the key code under each pixel, NO_KEY_HERE between keys
};

// The whole keyboard, every legend shown, as large as fits in width x height
// with its keys in the proportions of the tutor's window (fifteen key widths
// by five rows). Keys whose tint is UNTINTED stay as drawn. The two Shift
// keys are VK_LSHIFT and VK_RSHIFT, each tinted and found by its own code;
// Shift's own code (16) tints both.
keyboard_picture draw_tinted_keyboard(int width, int height, const COLORREF tints[256]);

// An arrow of a confusion on the picture: from the middle of the key asked
// to the middle of the key pressed, in the picture's pixels.
struct key_arrow {
  int asked, pressed;
  double from_x, from_y, to_x, to_y;
};

// The arrows of the first `limit` confusions whose two keys are on the
// picture, in their order. A Shift recorded without its side (code 16)
// is the one a touch typist holds for the key at the other end.
std::vector<key_arrow> confusion_arrows(const keyboard_picture& picture,
                                        const std::vector<confusion_total>& confusions, int limit);
