// The hand guide: a picture of a hand laid over the keyboard with the right
// finger resting on the key to type. The picture is ANDed into the screen, so
// key outlines and legends stay visible through the skin, and it is taken
// away again by copying the area back from the keyboard snapshot.
#include "keyboard/hand.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "hand_outline.h"
#include "host/app_state.h"
#include "host/settings.h"
#include "keyboard/hand_shape.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "screen/metrics.h"

namespace {

// From a key's top-left corner to the picture's top-left corner, by finger:
// x moves left by x_times × key_width / x_per, y moves up by
// y_times × row_height / y_per (product first, then the truncating
// division). The left little finger's quarter key width is key_width / 4,
// which is how quarter_width is defined.
struct finger_shift {
  int x_times, x_per;
  int y_times, y_per;
};

constexpr finger_shift finger_shifts[10] = {
    {0, 1, 0, 1},  // 0 none
    {3, 1, 1, 2},  // 1 left index
    {2, 1, 0, 1},  // 2 left middle
    {5, 4, 1, 4},  // 3 left ring
    {1, 4, 5, 4},  // 4 left little
    {0, 1, 0, 1},  // 5 right thumb
    {5, 4, 1, 2},  // 6 right index
    {9, 4, 0, 1},  // 7 right middle
    {3, 1, 1, 4},  // 8 right ring
    {4, 1, 5, 4},  // 9 right little
};

// The yen key is the one special key the hand is put on.
constexpr int YEN_ENTRY = 12;

}  // namespace

void finger_offset(int finger, int& x, int& y) {
  if (finger < 0 || finger > 9) return;
  const finger_shift& shift = finger_shifts[finger];
  x -= shift.x_times * key_width / shift.x_per;
  y -= shift.y_times * row_height / shift.y_per;
}

bool hand_position(int code, int& x, int& y) {
  const key_info& key = key_of(code);
  if (key.column >= 0) {
    x = key.column * quarter_width + keyboard_left;
    y = key.row * row_height + keyboard_top;
  } else if (key.column == COLUMN_SPECIAL && key.row == YEN_ENTRY) {
    const special_key& entry = special_key_table[YEN_ENTRY];
    x = entry.origin[0][0] * quarter_width + keyboard_left;
    y = entry.origin[0][1] * row_height + keyboard_top;
  } else {
    return false;
  }
  finger_offset(key.finger, x, y);
  return true;
}

namespace {

// The smooth hands: each picture's outline rendered at the size the hand is
// shown, as a mask of how much of each pixel the hand covers, with the arm
// below it long enough to reach the bottom of the client area from any
// key. Made when a hand is first shown at a size, and again when the size
// changes. The mask of the size before is kept beside it: a window
// maximised and restored goes back and forth between two sizes, and
// rendering the outline is most of drawing a hand at a new size.
struct hand_mask {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0, arm_rows = 0;
  bool is_of(int w, int h, int arm) const {
    return bitmap != nullptr && width == w && height == h && arm_rows == arm;
  }
};

struct smooth_hand {
  const hand_outline* outline;
  hand_mask mask, before;
  HBRUSH skin = nullptr;
};
smooth_hand smooth_hands[2] = {{&lefthand_outline, {}, {}}, {&righthand_outline, {}, {}}};

// Every hand's place lies inside the client area, so no arm is longer.
int arm_rows_needed() {
  return std::max(client_height - hand_height, 0);
}

hand_mask rendered_mask(const hand_outline& o, int arm_rows) {
  hand_mask m;
  m.width = hand_width;
  m.height = hand_height;
  m.arm_rows = arm_rows;
  if (hand_width > 0 && hand_height > 0 && hand_bitmap_width > 0 && hand_bitmap_height > 0) {
    std::vector<uint8_t> coverage =
        hand_coverage(o, hand_width, hand_height, hand_bitmap_width, hand_bitmap_height, arm_rows);
    m.bitmap = CreateBitmap(hand_width, hand_height + arm_rows, 1, 8, coverage.data());
  }
  return m;
}

smooth_hand& smooth_hand_at_size(int finger) {
  smooth_hand& hand = smooth_hands[finger <= 4 ? 0 : 1];
  if (hand.skin == nullptr) {
    const hand_outline& o = *hand.outline;
    hand.skin = CreateSolidBrush(RGB(o.skin_red, o.skin_green, o.skin_blue));
  }
  const int arm_rows = arm_rows_needed();
  if (hand.mask.is_of(hand_width, hand_height, arm_rows)) return hand;
  if (hand.before.is_of(hand_width, hand_height, arm_rows)) {
    std::swap(hand.mask, hand.before);
    return hand;
  }
  if (hand.before.bitmap != nullptr) DeleteObject(hand.before.bitmap);
  hand.before = hand.mask;
  hand.mask = rendered_mask(*hand.outline, arm_rows);
  return hand;
}

}  // namespace

// The smooth hand's arm goes on to the bottom of the client area; the
// picture ends where it ends.
int hand_drawn_height(int y) {
  if (!smooth_on) return hand_height;
  return std::max(hand_height, std::min(client_height - y, hand_height + arm_rows_needed()));
}

// Smooth drawing lays the outline rendered at the hand's size: inside, the
// same AND with the skin colour as the picture, and at the edge a mix by
// how much of the pixel the hand covers. Otherwise the picture is stretched
// by nearest neighbour, as it always was.
void blend_hand(HDC surface, int x, int y, int finger) {
  if (smooth_on) {
    smooth_hand& hand = smooth_hand_at_size(finger);
    if (hand.mask.bitmap == nullptr) return;
    HBRUSH displaced = SelectObject(surface, hand.skin);
    MaskBlt(surface, x, y, hand_width, hand_drawn_height(y), nullptr, 0, 0, hand.mask.bitmap, 0, 0,
            MAKEROP4(PATAND, DSTCOPY));
    SelectObject(surface, displaced);
    return;
  }
  HBITMAP displaced = SelectObject(memory_dc_handle, finger <= 4 ? lefthand : righthand);
  StretchBlt(surface, x, y, hand_width, hand_height, memory_dc_handle, 0, 0, hand_bitmap_width,
             hand_bitmap_height, SRCAND);
  SelectObject(memory_dc_handle, displaced);
}

void reset_smooth_hands() {
  for (smooth_hand& hand : smooth_hands) {
    hand.mask = hand.before = hand_mask();
    hand.skin = nullptr;
  }
}

void show_hand(HDC surface, int code) {
  int x, y;
  if (!hand_position(code, x, y)) return;
  key_info& key = key_of(code);
  blend_hand(surface, x, y, key.finger);
  key.flags |= hand_flag;
}

void hide_hand(HDC surface, int code) {
  int x, y;
  if (!hand_position(code, x, y)) return;
  // A hand on the number row starts above the snapshot area; the picture is
  // white there, so that strip was never changed and is left alone.
  restore_from_snapshot(surface, x, y, hand_width, hand_drawn_height(y));
  key_of(code).flags &= ~hand_flag;
}

void clear_key_marks(HDC surface, int code) {
  if (key_of(code).flags & pressed_flag) release_key(surface, code);
  if (key_of(code).flags & hand_flag) hide_hand(surface, code);
}

// Only the released key's area changed. The target is lit again only when
// it is the key let go (a doubled letter lights it again before its
// release); drawing it again otherwise gives the pixels it has, at the
// cost of its face, its legends and the hand over it on every key. The
// hand is laid again where the release took it away.
void release_beside_target(HDC surface, int code, int target) {
  release_key(surface, code);
  if (code == target) press_key(surface, target);
  show_hand(surface, target);
}

void invalidate_hand(HDC /*surface*/, int code) {
  // Only an ordinary key's hand area is asked to be repainted.
  if (key_of(code).column < 0) return;
  int x, y;
  hand_position(code, x, y);
  invalidate_rectangle(x, y, x + hand_width, y + hand_drawn_height(y));
}
