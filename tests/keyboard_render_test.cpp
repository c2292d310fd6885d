// The keyboard drawing, lighting and releasing keys, the snapshot and the
// repaint requests, on the pixels of a real 640 x 480 window (key_width 37,
// quarter_width 9, row_height 40, keyboard_left 37, keyboard_top 200).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/hand.h"
#include "keyboard/render.h"
#include "platform/sjis.h"
#include "screen/metrics.h"
#include "support/surface_fixture.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x004040FF is red 255, green 64,
// blue 64, and the next value is red 0, green 192, blue 128.
constexpr COLORREF RED_FACE = 0x004040FF;
constexpr COLORREF GREEN_FACE = 0x0080C000;

class keyboard_render : public surface_fixture {
 protected:
  // The tests below write coordinates as plain numbers, which hold only for this window size. A
  // fatal assertion in SetUp keeps the test body from running, so a changed layout shows as one
  // clear failure instead of many wrong pixels.
  void SetUp() override {
    open_window(640, 480);
    ASSERT_EQ(key_width, 37);
    ASSERT_EQ(row_height, 40);
  }

  void text(int x, int y, HFONT font, const char* legend) {
    HFONT displaced = SelectObject(surface, font);
    TextOut(surface, x, y, legend, static_cast<int>(std::strlen(legend)));
    SelectObject(surface, displaced);
  }

  // The resting keyboard with every legend, taken as the snapshot.
  screen resting_keyboard() {
    // Mask 15 shows the legends of all rows. The drawing has to come before save_keyboard, because
    // release_key later copies from what was saved.
    show_keyboard(surface, 15);
    save_keyboard(surface);
    return grab();
  }
};

// `base` with the pixels inside the rectangles taken from `patch`.
screen compose(const screen& base, const screen& patch, const std::vector<RECT>& rects) {
  // Works on a copy, so neither input changes. Right and bottom edges are exclusive: {100, 280,
  // 137, 320} replaces 37 x 40 pixels. With no rectangles the result is simply `base`, which turns
  // a comparison into a check that nothing changed.
  screen out = base;
  for (const RECT& r : rects) {
    for (int y = r.top; y < r.bottom && y < out.height; ++y) {
      for (int x = r.left; x < r.right; ++x)
        out.pixels[static_cast<size_t>(y) * out.width + x] = patch.at(x, y);
    }
  }
  return out;
}

int count_in(const screen& shot, const std::vector<RECT>& rects, COLORREF color) {
  int count = 0;
  for (const RECT& r : rects) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) count += shot.at(x, y) == color;
    }
  }
  return count;
}

// Where each key's pixels are when it is lit and restored. Keys that cannot
// be lit have none.
struct key_area_case {
  const char* name;
  int code;
  std::vector<RECT> area;
  bool has_legend;
};

const std::vector<key_area_case> key_areas = {
    {"A", 65, {{100, 280, 137, 320}}, true},
    {"F", 70, {{208, 280, 245, 320}}, true},
    {"Enter", 13, {{523, 240, 577, 280}, {532, 280, 577, 320}}, true},
    {"Shift, both keys", 16, {{37, 320, 118, 360}, {514, 320, 577, 360}}, true},
    {"yen key", 220, {{505, 200, 541, 240}}, true},
    {"Space", 32, {{244, 360, 316, 400}}, false},
    {"Back space", 8, {{541, 200, 577, 240}}, true},
    {"Tab", 9, {{37, 240, 91, 280}}, true},
    {"Ctrl", 17, {}, false},
    {"Alt", 18, {}, false},
    {"CapsLock", 20, {}, false},
    {"henkan", 28, {}, false},
    {"muhenkan", 29, {}, false},
    {"katakana/hiragana", 241, {}, false},
    {"hankaku/zenkaku", 243, {}, false},
    {"eisu second code", 240, {}, false},
    {"hiragana second code", 242, {}, false},
    {"zenkaku second code", 244, {}, false},
    {"F1, no key", 112, {}, false},
    {"left arrow, no key", 37, {}, false},
};

}  // namespace

// Each routine draws at the places and in the fonts the layout gives; the
// expected picture is made with the plain drawing calls at those points.
TEST_F(keyboard_render, keys_are_drawn_at_their_places_with_their_legends) {
  struct drawing_case {
    const char* name;
    std::function<void()> draw;
    std::function<void()> expected;
  } cases[] = {
      {"A key",
       [&] {
         HFONT displaced = SelectObject(surface, alpha_font);
         draw_key_face(surface, key_table[65]);
         SelectObject(surface, kana_font);
         draw_key_kana(surface, key_table[65]);
         SelectObject(surface, displaced);
       },
       [&] {
         // A's legends sit at fixed offsets from the key's corner (100, 280): the letter 5 right
         // and 4 down, the kana 20 right and 20 down.
         Rectangle(surface, 100, 280, 137, 320);
         text(105, 284, alpha_font, "A");
         text(120, 300, kana_font, SJ("ち"));
       }},
      {"Enter", [&] { draw_enter_key(surface, 0); },
       [&] {
         // Six corners, because the lower half is narrower: at y = 280 the left edge steps in from
         // 523 to 532, one quarter_width of 9.
         const POINT outline[] = {{523, 240}, {523, 280}, {532, 280}, {532, 320}, {577, 320}, {577, 240}};
         Polygon(surface, outline, 6);
         text(535, 253, small_alpha_font, "Enter");
       }},
      {"both Shift keys", [&] { draw_shift_keys(surface, 0); },
       [&] {
         Rectangle(surface, 37, 320, 118, 360);
         text(44, 333, small_alpha_font, "Shift");
         Rectangle(surface, 514, 320, 577, 360);
         text(521, 333, small_alpha_font, "Shift");
       }},
      {"yen key", [&] { draw_special_key(surface, special_key_table[12]); },
       [&] {
         Rectangle(surface, 505, 200, 541, 240);
         // Two legends stand 4 and 20 below the key's top, here at 204 and 220. A single legend,
         // such as Shift or Ctrl, stands 13 below it. These legends start 7 right of the key's
         // left edge.
         text(512, 204, small_kana_font, SJ("| ￢"));
         text(512, 220, small_kana_font, SJ("\\ ー"));
       }},
      {"Ctrl, in both rectangles", [&] { draw_special_key(surface, special_key_table[4]); },
       [&] {
         Rectangle(surface, 37, 360, 91, 400);
         text(44, 373, small_alpha_font, "Ctrl");
         Rectangle(surface, 523, 360, 577, 400);
         text(530, 373, small_alpha_font, "Ctrl");
       }},
      {"CapsLock, legends in two fonts", [&] { draw_special_key(surface, special_key_table[6]); },
       [&] {
         Rectangle(surface, 37, 280, 100, 320);
         text(44, 284, small_alpha_font, "CapsLock");
         text(44, 300, small_kana_font, SJ("英数"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both pictures are drawn on a cleared surface. Otherwise the routine's pixels would still be
    // there when the expected calls run, and a legend the routine put in the wrong place could go
    // unnoticed.
    clear();
    c.draw();
    const screen drawn = grab();
    clear();
    c.expected();
    EXPECT_TRUE(same_screen(grab(), drawn));
  }
}

TEST_F(keyboard_render, hidden_rows_keep_outlines_and_the_other_keys_their_legends) {
  // The rectangles lie one pixel inside the outline, since the outline would count as ink: A's
  // {100, 280, 137, 320} becomes {101, 281, 136, 319}. Space is false in both columns because it
  // has no legend, while keys such as Tab keep theirs even when the rows are hidden.
  struct legend_case {
    const char* name;
    RECT inside;  // within the outline
    bool inked_all_rows;
    bool inked_no_rows;
  } cases[] = {
      {"A", {101, 281, 136, 319}, true, false},         {"1", {74, 201, 109, 239}, true, false},
      {"yen key", {506, 201, 540, 239}, true, false},   {"Space", {245, 361, 315, 399}, false, false},
      {"Back space", {542, 201, 576, 239}, true, true}, {"Tab", {38, 241, 90, 279}, true, true},
      {"CapsLock", {38, 281, 99, 319}, true, true},     {"Enter", {524, 241, 576, 279}, true, true},
      {"left Shift", {38, 321, 117, 359}, true, true},  {"Ctrl", {38, 361, 90, 399}, true, true},
      {"henkan", {317, 361, 378, 399}, true, true},     {"hankaku/zenkaku", {38, 201, 72, 239}, true, true},
  };
  for (int mask : {15, 0}) {
    clear();
    show_keyboard(surface, mask);
    for (const auto& c : cases) {
      const ink_span ink = ink_rows(c.inside.left, c.inside.top, c.inside.right, c.inside.bottom);
      EXPECT_EQ(!ink.empty(), mask == 15 ? c.inked_all_rows : c.inked_no_rows) << c.name << ", mask " << mask;
    }
    // The outline stays.
    EXPECT_EQ(pixel(100, 300), BLACK) << mask;
    EXPECT_EQ(pixel(118, 280), BLACK) << mask;
  }
  // The legends are black.
  show_keyboard(surface, 15);
  EXPECT_GT(count_color(101, 281, 136, 319, BLACK), 0);
  EXPECT_EQ(count_color(0, 0, 640, 480, RED_FACE), 0);
}

// A lit key is drawn inside its own area only, red with white legends, and
// marks itself pressed even when it cannot be lit.
TEST_F(keyboard_render, pressing_draws_only_the_keys_area_and_sets_its_pressed_flag) {
  const screen keyboard = resting_keyboard();
  for (const auto& c : key_areas) {
    SCOPED_TRACE(c.name);
    press_key(surface, c.code);
    const screen lit = grab();
    // Pastes only the key's area from the lit picture onto the resting keyboard. The result equals
    // the lit picture just when no pixel outside the area changed. For a key with no area, the
    // whole screen must be unchanged.
    EXPECT_TRUE(same_screen(compose(keyboard, lit, c.area), lit)) << "nothing outside the key changes";
    EXPECT_EQ(count_in(lit, c.area, RED_FACE) > 0, !c.area.empty());
    // The two sides are compared as booleans, so this fails both for missing legends and for
    // unexpected ones, as on Space, which turns red but has no legend.
    EXPECT_EQ(count_in(lit, c.area, WHITE) > 0, c.has_legend);
    // The top-left pixel of each rectangle is on the outline, even for Enter's lower part, where
    // (532, 280) is the inner corner of the polygon.
    for (const RECT& r : c.area) EXPECT_EQ(lit.at(r.left, r.top), BLACK) << "outlined";
    EXPECT_TRUE(key_table[c.code].flags & pressed_flag);
    release_key(surface, c.code);
    EXPECT_FALSE(key_table[c.code].flags & pressed_flag);
    EXPECT_TRUE(same_screen(keyboard, grab())) << "released to the snapshot";
  }
}

// Release copies exactly the key's area back from the snapshot: shown on a
// client area wiped white after the snapshot was taken.
TEST_F(keyboard_render, release_copies_exactly_the_keys_area_from_the_snapshot) {
  const screen keyboard = resting_keyboard();
  // Wipes the window but not the snapshot, so whatever appears after a release can only have come
  // from the snapshot.
  clear();
  const screen blank = grab();
  for (const auto& c : key_areas) {
    SCOPED_TRACE(c.name);
    release_key(surface, c.code);  // never pressed: still copied
    // The roles are the reverse of those in the pressing test: the blank screen is the base and
    // the keyboard the patch. Copying too much or too little shows wherever the keyboard is not
    // white.
    EXPECT_TRUE(same_screen(compose(blank, keyboard, c.area), grab()));
    clear();
  }
}

TEST_F(keyboard_render, press_and_release_leave_the_screen_as_it_was) {
  struct restore_case {
    const char* name;
    int mask;
    // Draws after the keyboard but before the snapshot, so that its pixels belong to the snapshot
    // and must come back when the key is released.
    std::function<void()> before_snapshot;
    std::function<void()> light;
    int code;
  } cases[] = {
      {"marked key", 15, [] {}, [&] { mark_key(surface, 70); }, 70},
      {"pressed key under a hand drawn before the snapshot", 15, [&] { show_hand(surface, 74); },
       [&] { press_key(surface, 74); }, 74},
      {"hidden-legend key lit with its legends", 0, [] {}, [&] { press_key_labelled(surface, 74); }, 74},
      {"Shift lit twice", 15, [] {},
       [&] {
         press_key(surface, 16);
         press_key(surface, 16);
       },
       16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Key flags live in key_table rather than on the surface, so clearing the picture does not
    // undo what the previous case set.
    reset_key_flags();
    clear();
    show_keyboard(surface, c.mask);
    c.before_snapshot();
    save_keyboard(surface);
    const screen before = grab();
    c.light();
    // Makes sure that lighting drew something. If it did nothing, the comparison after the release
    // would succeed without testing anything.
    EXPECT_FALSE(same_screen(before, grab()));
    release_key(surface, c.code);
    EXPECT_TRUE(same_screen(before, grab()));
  }
}

// Lit with its legends while its row's are hidden, a key looks exactly as it
// does lit with its row shown; its flags are as before afterwards.
TEST_F(keyboard_render, press_labelled_shows_white_legends_and_keeps_the_flags) {
  struct labelled_case {
    const char* name;
    int code;
    RECT area;
  } cases[] = {{"J", 74, {316, 280, 353, 320}}, {"yen key", 220, {505, 200, 541, 240}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_keyboard(surface, 15);
    press_key(surface, c.code);
    const auto shown_row = pixels(c.area.left, c.area.top, c.area.right, c.area.bottom);
    release_key(surface, c.code);

    show_keyboard(surface, 0);
    press_key(surface, c.code);
    EXPECT_EQ(count_color(c.area.left, c.area.top, c.area.right, c.area.bottom, WHITE), 0) << "no legends";
    release_key(surface, c.code);

    // Read after the release, with pressed_flag already cleared, so the later comparison also
    // demands that press_key_labelled leave neither pressed_flag nor label_flag set.
    const short flags = key_table[c.code].flags;
    ASSERT_FALSE(flags & label_flag);
    press_key_labelled(surface, c.code);
    EXPECT_EQ(pixels(c.area.left, c.area.top, c.area.right, c.area.bottom), shown_row);
    EXPECT_EQ(key_table[c.code].flags, flags);

    // A repaint draws it without legends again.
    clear();
    draw_keyboard(surface);
    EXPECT_TRUE(ink_rows(c.area.left + 1, c.area.top + 1, c.area.right - 1, c.area.bottom - 1).empty());
    clear();
  }
}

TEST_F(keyboard_render, every_routine_selects_back_what_it_displaced) {
  struct routine_case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"draw_keyboard", [&] { draw_keyboard(surface); }},
      {"show_keyboard", [&] { show_keyboard(surface, 4); }},
      {"draw_special_keys", [&] { draw_special_keys(surface); }},
      {"draw_special_key", [&] { draw_special_key(surface, special_key_table[6]); }},
      {"draw_enter_key 0", [&] { draw_enter_key(surface, 0); }},
      {"draw_enter_key 1", [&] { draw_enter_key(surface, 1); }},
      {"draw_shift_keys 0", [&] { draw_shift_keys(surface, 0); }},
      {"draw_shift_keys 1", [&] { draw_shift_keys(surface, 1); }},
      {"press_key", [&] { press_key(surface, 65); }},
      {"press_key Shift", [&] { press_key(surface, 16); }},
      {"mark_key Enter", [&] { mark_key(surface, 13); }},
      {"press_key_labelled", [&] { press_key_labelled(surface, 220); }},
      {"release_key", [&] { release_key(surface, 65); }},
      {"release_key Enter", [&] { release_key(surface, 13); }},
      {"save_keyboard", [&] { save_keyboard(surface); }},
      {"show_hand", [&] { show_hand(surface, 74); }},
      {"hide_hand", [&] { hide_hand(surface, 74); }},
      {"clear_key_marks", [&] { clear_key_marks(surface, 74); }},
  };
  HBRUSH own_brush = CreateSolidBrush(RGB(1, 2, 3));
  // SelectObject returns the object it displaces. Selecting keybitmap and then the old bitmap
  // again is how the memory surface's resting bitmap is found without changing it.
  const HBITMAP memory_bitmap = SelectObject(memory_dc_handle, keybitmap);
  SelectObject(memory_dc_handle, memory_bitmap);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HFONT font_before = SelectObject(surface, medium_fixed_font);
    HBRUSH brush_before = SelectObject(surface, own_brush);
    c.run();
    // One call does both jobs: it restores the surface's earlier font and returns the one that was
    // selected, which must still be the font chosen before the routine ran.
    EXPECT_EQ(SelectObject(surface, font_before), medium_fixed_font);
    EXPECT_EQ(SelectObject(surface, brush_before), own_brush);
    EXPECT_EQ(SelectObject(memory_dc_handle, memory_bitmap), memory_bitmap)
        << "the memory surface is as it was";
  }
  // Deleted only after the loop has taken it off the surface, since a GDI object must not be
  // deleted while it is selected.
  DeleteObject(own_brush);
}

TEST_F(keyboard_render, lighting_leaves_transparent_white_text_and_drawing_leaves_black) {
  for (auto light : {press_key, mark_key, press_key_labelled}) {
    // Starts from the opposite of both expected values, so a routine that sets nothing cannot
    // pass.
    SetBkMode(surface, OPAQUE);
    SetTextColor(surface, BLACK);
    light(surface, 112);  // even a code that draws nothing
    // SetBkMode and SetTextColor return the previous value, so these checks read the state the
    // routine left.
    EXPECT_EQ(SetBkMode(surface, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextColor(surface, BLACK), WHITE);
  }
  SetTextColor(surface, RED_FACE);
  draw_keyboard(surface);
  EXPECT_EQ(SetTextColor(surface, RED_FACE), BLACK);
}

// Repaint requests leave the surface as it was, so a key lit right after
// one is drawn in full; the paint then erases only the asked-for rectangle.
TEST_F(keyboard_render, repaint_requests_erase_their_rectangle_and_leave_the_surface_alone) {
  struct invalidate_case {
    const char* name;
    std::function<void(HDC)> request;
    std::vector<RECT> erased;
  } cases[] = {
      {"all", [](HDC s) { invalidate_all(s); }, {{0, 0, 640, 480}}},
      {"text area", [](HDC s) { invalidate_text_area(s); }, {{37, 0, 603, 199}}},
      {"A key", [](HDC s) { invalidate_key(s, 65); }, {{100, 280, 137, 320}}},
      {"yen key", [](HDC s) { invalidate_key(s, 220); }, {}},
      {"Enter", [](HDC s) { invalidate_key(s, 13); }, {}},
      {"F1", [](HDC s) { invalidate_key(s, 112); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool null_surface : {false, true}) {
      HBRUSH displaced = SelectObject(surface, down_brush);
      // The outline falls outside the window, at -1, 640 and 480, so the 640 x 480 client area is
      // filled with the brush alone.
      Rectangle(surface, -1, -1, 641, 481);
      SelectObject(surface, displaced);
      const screen red = grab();
      c.request(null_surface ? nullptr : surface);
      EXPECT_TRUE(same_screen(red, grab())) << "nothing drawn yet";
      EXPECT_EQ(platform_test::paint_pending(), !c.erased.empty());
      settle();
      screen white = red;
      std::fill(white.pixels.begin(), white.pixels.end(), WHITE);
      EXPECT_TRUE(same_screen(compose(red, white, c.erased), grab())) << "null surface " << null_surface;
    }
    // Not clipped: a key lit after the request is drawn in full.
    c.request(surface);
    mark_key(surface, 70);
    // Where nothing was erased, F's place still holds the earlier fill, so none of it may be left
    // inside the outline once the key is drawn.
    EXPECT_EQ(count_color(209, 281, 244, 319, RED_FACE), 0);
    EXPECT_GT(count_color(209, 281, 244, 319, GREEN_FACE), 0);
    settle();
  }
}
