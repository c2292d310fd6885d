// The hand guide on the pixels of a real window: where the hand goes for a
// key, how it is blended in and taken away again, and the keys it ignores.
// At 640 x 480: key_width 37, quarter_width 9, row_height 40,
// keyboard_left 37, keyboard_top 200, the hand 192 x 240.
#include "keyboard/hand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "keyboard/render.h"
#include "screen/metrics.h"
#include "support/surface_fixture.h"

namespace {

constexpr COLORREF SKIN = 0x007FBFFF;  // R 255, G 191, B 127

class hand : public surface_fixture {
 protected:
  void SetUp() override { open_window(640, 480); }

  // The keyboard with every legend on a white client area, fresh flags,
  // taken as the snapshot.
  screen resting_keyboard() {
    reset_key_flags();
    clear();
    show_keyboard(surface, 15);
    save_keyboard(surface);
    return grab();
  }

  void fill_red(int left, int top, int right, int bottom) {
    HBRUSH displaced = SelectObject(surface, down_brush);
    Rectangle(surface, left, top, right, bottom);
    SelectObject(surface, displaced);
  }

  // The picture's pixels, read through a memory surface.
  screen picture(HBITMAP bitmap) {
    BITMAP size{};
    GetObject(bitmap, sizeof size, &size);
    HDC memory = CreateCompatibleDC(surface);
    HBITMAP displaced = SelectObject(memory, bitmap);
    screen out{size.bmWidth, size.bmHeight, {}};
    for (int y = 0; y < size.bmHeight; ++y) {
      for (int x = 0; x < size.bmWidth; ++x) out.pixels.push_back(GetPixel(memory, x, y));
    }
    SelectObject(memory, displaced);
    DeleteDC(memory);
    return out;
  }

  // `under` with the picture ANDed in at (x, y), at its natural size.
  static screen blended(const screen& under, const screen& hand, int x, int y) {
    screen out = under;
    for (int py = 0; py < hand.height; ++py) {
      for (int px = 0; px < hand.width; ++px) {
        const int sx = x + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= out.width || sy >= out.height) continue;
        out.pixels[static_cast<size_t>(sy) * out.width + sx] &= hand.at(px, py);
      }
    }
    return out;
  }
};

// `base` with the pixels inside the rectangle taken from `patch`.
screen compose(const screen& base, const screen& patch, const RECT& r) {
  screen out = base;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, out.height); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, out.width); ++x) {
      out.pixels[static_cast<size_t>(y) * out.width + x] = patch.at(x, y);
    }
  }
  return out;
}

}  // namespace

// Products are formed before dividing: with key_width 37, 5 x 37 / 4 is 46,
// not 5 x 9; with row_height 38, 5 x 38 / 4 is 47, not 45.
TEST(finger_offset, moves_by_the_fingers_share_of_key_and_row) {
  struct offset_case {
    int key_width, row_height;
    int finger, dx, dy;
  } cases[] = {
      {37, 40, 1, -111, -20}, {37, 40, 2, -74, 0},    {37, 40, 3, -46, -10}, {37, 40, 4, -9, -50},
      {37, 40, 5, 0, 0},      {37, 40, 6, -46, -20},  {37, 40, 7, -83, 0},   {37, 40, 8, -111, -10},
      {37, 40, 9, -148, -50}, {37, 40, 0, 0, 0},      {37, 40, 10, 0, 0},    {37, 40, -1, 0, 0},
      {37, 38, 4, -9, -47},   {37, 38, 9, -148, -47}, {37, 38, 3, -46, -9},  {37, 38, 6, -46, -19},
      {47, 50, 7, -105, 0},   {47, 50, 4, -11, -62},
  };
  for (const auto& c : cases) {
    key_width = c.key_width;
    quarter_width = c.key_width / 4;
    row_height = c.row_height;
    int x = 500, y = 300;
    finger_offset(c.finger, x, y);
    EXPECT_EQ(x - 500, c.dx) << "finger " << c.finger << ", key width " << c.key_width;
    EXPECT_EQ(y - 300, c.dy) << "finger " << c.finger << ", row height " << c.row_height;
  }
}

// The hand is the picture itself, at its natural size, placed for the key.
TEST_F(hand, is_drawn_at_the_keys_place_with_the_picture_of_its_hand) {
  struct place_case {
    const char* name;
    int code;
    int x, y;
    bool right;
  } cases[] = {
      {"J, right index", 74, 270, 260, true},
      {"A, left little", 65, 91, 230, false},
      {"yen key, right little", 220, 52 * 9 + 37 - 4 * 37, 200 - 50, true},
      {"E, left middle", 69, 14 * 9 + 37 - 74, 240, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    const screen blank = grab();
    show_hand(surface, c.code);
    const screen hand = picture(c.right ? righthand : lefthand);
    ASSERT_EQ(hand.width, 192);
    ASSERT_EQ(hand.height, 240);
    EXPECT_TRUE(same_screen(blended(blank, hand, c.x, c.y), grab()));
    EXPECT_TRUE(key_table[c.code].flags & hand_flag);
    EXPECT_GT(count_color(0, 0, 640, 480, SKIN), 0);
  }
}

// White leaves the keyboard as it is, skin tints it: a red face turns
// R 255, G 0, B 64, black outlines and legends stay black. Twice is once.
TEST_F(hand, blends_into_the_keyboard_by_and) {
  show_keyboard(surface, 15);
  press_key(surface, 74);
  const screen under = grab();
  show_hand(surface, 74);
  const screen once = grab();
  const screen hand = picture(righthand);
  EXPECT_TRUE(same_screen(blended(under, hand, 270, 260), once));
  // The index finger lies over J's face and its bottom edge, the palm over
  // the white below the keyboard.
  ASSERT_EQ(hand.at(330 - 270, 310 - 260), SKIN);
  ASSERT_EQ(hand.at(330 - 270, 319 - 260), SKIN);
  ASSERT_EQ(hand.at(400 - 270, 420 - 260), SKIN);
  ASSERT_EQ(under.at(330, 310), 0x004040FFu) << "J's red face";
  EXPECT_EQ(once.at(330, 310), 0x004000FFu) << "red under skin";
  EXPECT_EQ(once.at(330, 319), BLACK) << "J's outline";
  EXPECT_EQ(once.at(400, 420), SKIN) << "white under skin";
  show_hand(surface, 74);
  EXPECT_TRUE(same_screen(once, grab()));
}

TEST_F(hand, is_scaled_with_the_window) {
  open_window(1920, 1080);
  ASSERT_EQ(hand_width, 576);
  ASSERT_EQ(hand_height, 540);
  show_hand(surface, 74);
  // J's hand corner: (31 x 28 + 112 - 5 x 112 / 4, 2 x 90 + 450 - 90 / 2).
  const int x = 840, y = 585;
  // The right picture's skin spans columns 17 to 167 and rows from 16: three
  // and two and a quarter times that, give or take the scaling.
  const ink_span columns = ink_columns(x - 20, y - 20, x + 596, 1080);
  const ink_span rows = ink_rows(x - 20, y - 20, x + 596, 1080);
  EXPECT_NEAR(columns.first, x + 17 * 3, 3);
  EXPECT_NEAR(columns.last, x + 168 * 3 - 1, 3);
  EXPECT_NEAR(rows.first, y + 16 * 9 / 4, 3);
  EXPECT_EQ(rows.last, 1079) << "the hand runs past the window's bottom";
  const int total = (columns.last - columns.first + 1) * (rows.last - rows.first + 1);
  EXPECT_EQ(count_color(columns.first, rows.first, columns.last + 1, rows.last + 1, SKIN) +
                count_color(columns.first, rows.first, columns.last + 1, rows.last + 1, WHITE),
            total)
      << "only skin on white";
}

// Hiding copies the hand's rectangle back from the snapshot, but only the
// part inside the snapshot area: a hand on the number row starts a quarter
// row above it, and that strip keeps what is drawn there.
TEST_F(hand, hide_restores_the_rectangle_inside_the_snapshot_area) {
  struct hide_case {
    const char* name;
    int code;
  } cases[] = {
      {"J", 74}, {"1, left little on the number row", 49}, {"0, right little", 48}, {"yen key", 220}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resting_keyboard();
    fill_red(0, 0, 640, 160);  // above the snapshot area, drawn after it was taken
    const screen before = grab();
    show_hand(surface, c.code);
    EXPECT_FALSE(same_screen(before, grab()));
    hide_hand(surface, c.code);
    EXPECT_TRUE(same_screen(before, grab()));
    EXPECT_FALSE(key_table[c.code].flags & hand_flag);
  }
}

// Another key lit inside the hand's rectangle since the snapshot is
// restored with it, and stays marked pressed.
TEST_F(hand, hide_restores_other_keys_under_the_hand_but_not_their_flags) {
  const screen before = resting_keyboard();
  press_key(surface, 75);  // K, inside J's hand
  show_hand(surface, 74);
  hide_hand(surface, 74);
  EXPECT_TRUE(same_screen(before, grab()));
  EXPECT_TRUE(key_table[75].flags & pressed_flag);
}

// clear_key_marks undoes just what is shown: shown here on a client area
// wiped white after the snapshot, so that every copy is seen.
TEST_F(hand, clear_key_marks_restores_what_is_marked) {
  const RECT f_key = {208, 280, 245, 320};
  const RECT f_hand = {97, 260, 289, 480};  // (208 - 3 x 37, 280 - 20), cut at the bottom
  struct marks_case {
    const char* name;
    bool pressed, hand;
  } cases[] = {
      {"neither", false, false}, {"pressed", true, false}, {"hand", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const screen keyboard = resting_keyboard();
    clear();
    const screen blank = grab();
    if (c.pressed) press_key(surface, 70);
    if (c.hand) show_hand(surface, 70);
    clear_key_marks(surface, 70);
    screen expected = blank;
    if (c.pressed) expected = compose(expected, keyboard, f_key);
    if (c.hand) expected = compose(expected, keyboard, f_hand);
    EXPECT_TRUE(same_screen(expected, grab()));
    EXPECT_EQ(key_table[70].flags & (pressed_flag | hand_flag), 0);
  }
}

TEST_F(hand, keys_without_a_hand_place_are_ignored) {
  resting_keyboard();
  clear();
  const screen blank = grab();
  for (int code : {13, 32, 9, 16, 8, 17, 241, 112, 37}) {
    SCOPED_TRACE(code);
    const short flags = key_table[code].flags;
    show_hand(surface, code);
    hide_hand(surface, code);
    invalidate_hand(surface, code);
    EXPECT_TRUE(same_screen(blank, grab()));
    EXPECT_EQ(key_table[code].flags, flags);
    EXPECT_FALSE(platform_test::paint_pending());
  }
  // The yen key has a hand but no repaintable hand area.
  invalidate_hand(surface, 220);
  EXPECT_FALSE(platform_test::paint_pending());
}

TEST_F(hand, invalidate_hand_erases_the_hands_rectangle_only) {
  fill_red(-1, -1, 641, 481);
  const screen red = grab();
  invalidate_hand(nullptr, 74);
  EXPECT_TRUE(same_screen(red, grab())) << "nothing drawn before the paint";
  EXPECT_TRUE(platform_test::paint_pending());
  settle();
  screen white = red;
  std::fill(white.pixels.begin(), white.pixels.end(), WHITE);
  EXPECT_TRUE(same_screen(compose(red, white, {270, 260, 462, 500}), grab()));
}
