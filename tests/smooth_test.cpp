// Smooth drawing: the なめらかな表示 preference kept as "Smooth" in the
// settings file, the runner's `smooth` line, and antialiased text that keeps
// the cells of the exact drawing and mixes only the colours that meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/settings.h"
#include "keyboard/hand.h"
#include "keyboard/render.h"
#include "platform/sjis.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/json.h"
#include "support/replay.h"
#include "support/surface_fixture.h"

namespace {

// ---- the preference ----

// A run from that settings file, with that smooth line first ("" for none).
replay_options starting_with(const std::string& ini, const char* smooth_line) {
  replay_options o;
  o.ini.emplace(ini);
  o.smooth = smooth_line;
  return o;
}

TEST(smooth_preference, is_on_when_missing_and_the_item_writes_it_as_sound_is) {
  replay_options o;
  o.smooth = "";  // as the settings file says
  replay_result r = run_replay("state\nmenu 9\nstate\nmenu 9\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);
  const bool expected[] = {true, false, true};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(states[i]["smooth_on"].as_bool(), expected[i]) << i;
    EXPECT_EQ(states[i]["smooth_checked"].as_bool(), expected[i]) << i;
  }
  EXPECT_NE(read_file(r.config_dir + "/ZORVAN.INI").find("Smooth=on"), std::string::npos);
}

TEST(smooth_preference, the_file_decides_at_start_and_the_runner_line_is_for_the_run_only) {
  struct start_case {
    const char* ini;
    const char* line;
    bool on;
  } cases[] = {
      {"[nobody]\nSmooth=off\n", "", false},  {"[nobody]\nSmooth=on\n", "", true},
      {"[nobody]\nSmooth=yes\n", "", false},  // only a lower-case "on" is on
      {"[nobody]\nSmooth=off\n", "on", true}, {"[nobody]\nSound=on\n", "off", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + c.line);
    replay_result r = run_replay("state\n", starting_with(c.ini, c.line));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_EQ(r.last_state()["smooth_on"].as_bool(), c.on);
    EXPECT_EQ(r.last_state()["smooth_checked"].as_bool(), c.on);
    EXPECT_EQ(read_file(r.config_dir + "/ZORVAN.INI"), c.ini);  // nothing written
  }
}

// ---- smoothed text ----

// A box of pixels, empty until a pixel is added.
struct pixel_box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

class smooth_text : public surface_fixture {
 protected:
  void SetUp() override { open_window(1280, 960); }
  void TearDown() override {
    SystemParametersInfo(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    surface_fixture::TearDown();
  }
  // The box around every pixel that is not `background`, in `area`.
  static pixel_box ink_box(const screen& s, int left, int top, int right, int bottom, COLORREF background) {
    pixel_box box;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (s.at(x, y) == background) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }
};

// Every pixel of `area` lies on the way from one colour to the other: the
// same share t of the way in each channel, give or take the rounding.
::testing::AssertionResult only_mixes_of(const screen& s, int left, int top, int right, int bottom,
                                         COLORREF a, COLORREF b) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF p = s.at(x, y);
      double share = -1;
      for (int shift = 0; shift < 24; shift += 8) {
        int pa = (a >> shift) & 0xFF, pb = (b >> shift) & 0xFF, pp = (p >> shift) & 0xFF;
        if (pp < std::min(pa, pb) || pp > std::max(pa, pb))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is 0x" << std::hex << p;
        if (pa == pb) continue;
        double t = static_cast<double>(pp - pa) / (pb - pa);
        if (share >= 0 && std::abs(t - share) * std::abs(pb - pa) > 1.5)
          return ::testing::AssertionFailure()
                 << "pixel " << x << "," << y << " mixes unevenly: 0x" << std::hex << p;
        share = t;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(smooth_text, keeps_the_cells_and_mixes_only_the_text_and_background_colours) {
  const char* text = SJ("練習を始めましょう Enter");
  const int n = static_cast<int>(std::strlen(text));
  const int x = 100, y = 100;
  auto draw = [&](BOOL smooth) {
    SystemParametersInfo(SPI_SETFONTSMOOTHING, smooth, nullptr, 0);
    clear();
    HFONT displaced = SelectObject(surface, kana_font);
    SetTextColor(surface, DARK_BLUE);
    TextOut(surface, x, y, text, n);
    SelectObject(surface, displaced);
    return grab();
  };
  screen exact = draw(FALSE), smooth = draw(TRUE);
  const int right = client_width, bottom = y + 3 * row_height;
  pixel_box a = ink_box(exact, 0, 0, right, bottom, WHITE), b = ink_box(smooth, 0, 0, right, bottom, WHITE);
  ASSERT_FALSE(a.empty());
  // The same glyphs at the same origins: the ink lies where it lay, to a
  // pixel of antialiased edge.
  EXPECT_LE(std::abs(a.left - b.left), 2);
  EXPECT_LE(std::abs(a.right - b.right), 2);
  EXPECT_LE(std::abs(a.top - b.top), 2);
  EXPECT_LE(std::abs(a.bottom - b.bottom), 2);
  EXPECT_TRUE(only_mixes_of(smooth, 0, 0, right, bottom, WHITE, DARK_BLUE));
  // Some pixels are mixed: the edges are smooth.
  int between = 0;
  for (COLORREF p : smooth.pixels) between += p != WHITE && p != DARK_BLUE;
  EXPECT_GT(between, 50);
}

TEST_F(smooth_text, a_lit_keys_white_legends_mix_with_the_keys_own_colour) {
  SystemParametersInfo(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
  draw_keyboard(surface);
  press_key(surface, 'A');
  screen s = grab();
  const key_info& key = key_of('A');
  const int left = key.column * quarter_width + keyboard_left, top = key.row * row_height + keyboard_top;
  const COLORREF red = RGB(255, 64, 64);
  // Inside the outline: the red face and the white legends, and nothing
  // but their mixes.
  EXPECT_TRUE(only_mixes_of(s, left + 1, top + 1, left + key_width - 1, top + row_height - 1, red, WHITE));
  // The outline stays one sharp pixel of black.
  for (int x = left; x < left + key_width; ++x) EXPECT_EQ(s.at(x, top), BLACK) << x;
}

}  // namespace

// ---- the smooth hand ----

namespace {

constexpr COLORREF SKIN = RGB(255, 191, 127);

class smooth_hand : public surface_fixture {
 protected:
  void SetUp() override { open_window(1920, 1080); }
  void TearDown() override {
    use_smooth_drawing(false);
    surface_fixture::TearDown();
  }
  screen hand_on_white(bool smooth, int finger) {
    use_smooth_drawing(smooth);
    clear();
    blend_hand(surface, 100, 100, finger);
    return grab();
  }
};

// The topmost row with anything but white in a band of columns.
int top_of(const screen& s, int left, int right) {
  for (int y = 0; y < s.height; ++y) {
    for (int x = left; x < right; ++x) {
      if (s.at(x, y) != WHITE) return y;
    }
  }
  return -1;
}

TEST_F(smooth_hand, keeps_the_fingertips_and_the_skin_and_only_its_edge_is_mixed) {
  for (int finger : {4, 6}) {
    SCOPED_TRACE(finger);
    screen exact = hand_on_white(false, finger), smooth = hand_on_white(true, finger);
    // On white the AND gives the skin: every pixel is white, skin or a mix.
    EXPECT_TRUE(only_mixes_of(smooth, 0, 0, smooth.width, smooth.height, WHITE, SKIN));
    // Each fingertip stands where the stretched picture puts it, to a pixel:
    // the topmost row of each fifth of the picture's width.
    for (int part = 0; part < 5; ++part) {
      int left = 100 + part * hand_width / 5, right = 100 + (part + 1) * hand_width / 5;
      EXPECT_LE(std::abs(top_of(exact, left, right) - top_of(smooth, left, right)), 1) << "part " << part;
    }
    // Where the stretched picture is skin three pixels around, the smooth hand
    // is the skin itself.
    int inner = 0, differ = 0;
    for (int y = 103; y < 100 + hand_height - 3 && y < exact.height - 3; ++y) {
      for (int x = 103; x < 100 + hand_width - 3; ++x) {
        bool deep = true;
        for (int d = -3; d <= 3 && deep; d += 3)
          deep = exact.at(x + d, y) == SKIN && exact.at(x, y + d) == SKIN;
        if (!deep) continue;
        ++inner;
        differ += smooth.at(x, y) != SKIN;
      }
    }
    EXPECT_GT(inner, 1000);
    EXPECT_EQ(differ, 0);
  }
}

// Along a finger's side the edge moves by at most one pixel from row to row:
// no stair steps as the stretched picture has (three pixels at this size).
int widest_edge_step(const screen& s) {
  // The right hand's index finger leans from (73, 130) to its tip at
  // (63, 38) of the picture; its left edge is looked for from its middle.
  int prev = -1, worst = 0;
  for (int row = 45; row < 95; ++row) {
    int y = 100 + row * hand_height / 240;
    double along = (row - 38) / 92.0;
    int x = 100 + static_cast<int>((63 + 10 * along) * hand_width / 192);
    while (x > 100 && s.at(x - 1, y) != WHITE) --x;
    if (prev >= 0) worst = std::max(worst, std::abs(x - prev));
    prev = x;
  }
  return worst;
}

TEST_F(smooth_hand, its_edge_steps_by_at_most_one_pixel) {
  EXPECT_LE(widest_edge_step(hand_on_white(true, 6)), 1);
  EXPECT_GE(widest_edge_step(hand_on_white(false, 6)), 3);  // what the stretched picture shows
}

// A window that goes back and forth between sizes (maximised and restored)
// shows the smooth hand at each size as it first drew it there, whichever
// sizes came between.
TEST_F(smooth_hand, drawn_again_at_a_size_it_had_before_it_is_the_hand_drawn_there_first) {
  const screen large = hand_on_white(true, 6);
  open_window(640, 480);
  const screen small = hand_on_white(true, 6);
  for (int round = 0; round < 2; ++round) {
    open_window(1920, 1080);
    EXPECT_TRUE(same_screen(large, hand_on_white(true, 6)));
    open_window(640, 480);
    EXPECT_TRUE(same_screen(small, hand_on_white(true, 6)));
  }
  open_window(1280, 720);
  hand_on_white(true, 6);
  open_window(1920, 1080);
  EXPECT_TRUE(same_screen(large, hand_on_white(true, 6)));
}

// A hand ending above the bottom of the window (the left little finger on
// 1: the hand at y 338, 540 rows high, in 1080) goes on smooth as an arm to
// the bottom, as wide as the palm's bottom: the picture's columns 52 to 124
// (its lowest corners grown by the rounding), 156 to 372 at three pixels
// each. Exact, the picture ends at its own bottom. Either way the hand goes
// again with all it drew, and its repaint takes all it drew.
TEST_F(smooth_hand, its_arm_goes_on_to_the_bottom_of_the_window_and_goes_with_it) {
  constexpr int ONE = 49;
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "exact");
    use_smooth_drawing(smooth);
    int x = 0, y = 0;
    ASSERT_TRUE(hand_position(ONE, x, y));
    ASSERT_EQ(y + hand_height, 878);
    clear();
    blend_hand(surface, x, y, 4);
    const screen on_white = grab();
    // Past the palm's rounded bottom (the picture's row 270) only the arm.
    int skin_below = 0, outside_the_arm = 0, missing_in_the_arm = 0;
    for (int row = y + hand_height; row < client_height; ++row) {
      for (int column = x; column < x + hand_width; ++column) {
        bool skin = on_white.at(column, row) != WHITE;
        skin_below += skin;
        if (row < y + hand_height * 9 / 8) continue;
        outside_the_arm += skin && (column < x + 150 || column >= x + 378);
        missing_in_the_arm += column >= x + 160 && column < x + 368 && on_white.at(column, row) != SKIN;
      }
    }
    EXPECT_EQ(outside_the_arm, 0);
    EXPECT_EQ(missing_in_the_arm, smooth ? 0 : 208 * (client_height - (y + hand_height * 9 / 8)));
    EXPECT_EQ(skin_below > 0, smooth);

    reset_key_flags();
    clear();
    show_keyboard(surface, 15);
    save_keyboard(surface);
    const screen keyboard = grab();
    show_hand(surface, ONE);
    hide_hand(surface, ONE);
    EXPECT_TRUE(same_screen(keyboard, grab()));

    HBRUSH displaced = SelectObject(surface, down_brush);
    Rectangle(surface, -1, -1, client_width + 1, client_height + 1);
    SelectObject(surface, displaced);
    invalidate_hand(surface, ONE);
    settle();
    int bottom = smooth ? client_height : y + hand_height;
    EXPECT_EQ(GetPixel(surface, x, bottom - 1), WHITE);
    EXPECT_EQ(GetPixel(surface, x + hand_width - 1, y), WHITE);
    EXPECT_EQ(GetPixel(surface, x, std::min(bottom, client_height - 1)), smooth ? WHITE : DOWN_COLOR);
  }
}

}  // namespace
