// Screen metrics, fonts and drawing objects on the real platform layer.
#include "screen/metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "platform/sjis.h"
#include "support/surface_fixture.h"

namespace {

// Opens real windows of chosen client sizes and compares the global metrics, fonts, brushes and
// bitmaps that follow from them with worked-out numbers. Each test calls open_window first, since
// the globals are read straight after it or after a resize. Failures inside the drawing code show
// up as message boxes, so several tests also check which boxes were raised.
class metrics : public surface_fixture {};

struct font_size {
  int height, width;
  bool operator==(const font_size&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// font_size. A failed comparison then prints "16 x 7", height first.
void PrintTo(const font_size& f, std::ostream* out) {
  *out << f.height << " x " << f.width;
}

// Holds the addresses of the globals, not the handles: a resize rebuilds the fonts, so a handle
// copied here would go stale. The order must match metrics_case::fonts.
HFONT* const fonts_in_order[] = {&alpha_font,      &kana_font,         &small_alpha_font, &small_kana_font,
                                 &large_kana_font, &medium_alpha_font, &medium_kana_font, &medium_fixed_font};

LOGFONT font_record(HFONT font) {
  LOGFONT record{};
  // EXPECT, because ASSERT cannot be used in a function that returns a value. If the call fails,
  // the caller goes on with a zeroed record.
  EXPECT_NE(GetObject(to_gdi(font), sizeof record, &record), 0) << "the layer reports a font's record";
  return record;
}

// The expected numbers agree with truncating divisions: key_width is width / 17 and row_height is
// height / 12, so 632 x 434 gives 37 and 36. The key bitmap is 15 keys by 8 rows, here 555 x 288.
struct metrics_case {
  int width, height;
  int key_width, quarter_width, row_height, keyboard_left, keyboard_top;
  int alpha_label_x, upper_label_y, kana_label_x, lower_label_y;
  int hand_width, hand_height;
  int bitmap_width, bitmap_height;
  font_size fonts[8];  // in creation order
};

const metrics_case metrics_cases[] = {
    {640,
     480,
     37,
     9,
     40,
     37,
     200,
     5,
     4,
     20,
     20,
     192,
     240,
     555,
     320,
     {{16, 7}, {16, 7}, {13, 5}, {13, 5}, {80, 37}, {26, 12}, {26, 12}, {26, 12}}},
    // 632 x 192 / 640 = 189.6 and 434 x 240 / 480 = 217: truncated.
    {632,
     434,
     37,
     9,
     36,
     37,
     182,
     5,
     3,
     20,
     18,
     189,
     217,
     555,
     288,
     {{14, 7}, {14, 7}, {12, 5}, {12, 5}, {72, 37}, {24, 12}, {24, 12}, {24, 12}}},
    {1920,
     1080,
     112,
     28,
     90,
     112,
     450,
     16,
     9,
     61,
     45,
     576,
     540,
     1680,
     720,
     {{36, 22}, {36, 22}, {30, 16}, {30, 16}, {180, 112}, {60, 37}, {60, 37}, {60, 37}}},
};

}  // namespace

TEST_F(metrics, follow_the_client_size) {
  for (const auto& c : metrics_cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    open_window(c.width, c.height);
    EXPECT_EQ(key_width, c.key_width);
    EXPECT_EQ(quarter_width, c.quarter_width);
    EXPECT_EQ(row_height, c.row_height);
    EXPECT_EQ(keyboard_left, c.keyboard_left);
    EXPECT_EQ(keyboard_top, c.keyboard_top);
    // Seven rows end exactly at the bottom edge, so what the division by 12 leaves over goes above
    // the keyboard: 182 + 7 * 36 = 434.
    EXPECT_EQ(keyboard_top + 7 * row_height, c.height);
    EXPECT_EQ(alpha_label_x, c.alpha_label_x);
    EXPECT_EQ(upper_label_y, c.upper_label_y);
    EXPECT_EQ(kana_label_x, c.kana_label_x);
    EXPECT_EQ(lower_label_y, c.lower_label_y);
    // The picture's own size is the same for every window; only hand_width and hand_height scale.
    EXPECT_EQ(hand_bitmap_width, 192);
    EXPECT_EQ(hand_bitmap_height, 240);
    EXPECT_EQ(hand_width, c.hand_width);
    EXPECT_EQ(hand_height, c.hand_height);
    BITMAP snapshot{};
    ASSERT_NE(GetObject(keybitmap, sizeof snapshot, &snapshot), 0);
    EXPECT_EQ(snapshot.bmWidth, c.bitmap_width);
    EXPECT_EQ(snapshot.bmHeight, c.bitmap_height);
    for (int i = 0; i < 8; ++i) {
      const LOGFONT record = font_record(*fonts_in_order[i]);
      // The extra parentheses keep the macro from splitting its arguments at the comma inside the
      // braces.
      EXPECT_EQ((font_size{record.lfHeight, record.lfWidth}), c.fonts[i]) << "font " << i;
    }
    EXPECT_TRUE(message_box_texts().empty());
    // Ends this case's window before the next one opens. The framework calls TearDown again after
    // the test body, so it has to bear being run twice.
    TearDown();
  }
}

TEST_F(metrics, fonts_are_made_from_the_template_with_their_face_and_charset) {
  open_window(640, 480);
  struct face_case {
    HFONT font;
    BYTE charset;
    const char* face;
  } cases[] = {
      {alpha_font, 0, "Arial Bold"},
      {kana_font, 128, SJ("ＭＳ 明朝")},
      {small_alpha_font, 0, "Arial Bold"},
      {small_kana_font, 128, SJ("ＭＳ 明朝")},
      {large_kana_font, 128, "Arial Bold"},
      {medium_alpha_font, 0, "Arial Bold"},
      {medium_kana_font, 128, SJ("ＭＳ 明朝")},
      {medium_fixed_font, 0, "Courier New"},
  };
  for (const auto& c : cases) {
    const LOGFONT record = font_record(c.font);
    EXPECT_STREQ(record.lfFaceName, c.face);
    EXPECT_EQ(record.lfCharSet, c.charset) << c.face;
    EXPECT_EQ(record.lfWeight, 400) << "no bold weight is asked for";
    EXPECT_EQ(record.lfQuality, 2);
    EXPECT_EQ(record.lfPitchAndFamily, 0x12);
    // The fields are ORed together, so the result is zero only if each of them is zero.
    EXPECT_EQ(record.lfEscapement | record.lfOrientation | record.lfItalic | record.lfUnderline |
                  record.lfStrikeOut | record.lfOutPrecision | record.lfClipPrecision,
              0);
  }
  // The Mincho face name is full-width MS, a half-width space, then 明朝.
  EXPECT_EQ(std::string(SJ("ＭＳ 明朝")), "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9");
}

TEST_F(metrics, brushes_and_memory_dc_survive_resizes_that_rebuild_the_rest) {
  open_window(640, 480);
  // Copies of the handles from before the resizes, to show that the same objects are still in use
  // afterwards.
  const HBRUSH down = down_brush, light = light_brush;
  const HDC memory = memory_dc_handle;
  EXPECT_EQ(GetMapMode(memory_dc_handle), GetMapMode(surface));
  resize(632, 434);
  resize(800, 600);
  EXPECT_EQ(down_brush, down);
  EXPECT_EQ(light_brush, light);
  EXPECT_EQ(memory_dc_handle, memory);
  // At 800 x 600 a row is 600 / 12 = 50 pixels and a key 800 / 17 = 47, which shows that the font
  // and the bitmap below were rebuilt for the last size.
  EXPECT_EQ(font_record(kana_font).lfHeight, 2 * 50 / 5);
  BITMAP snapshot{};
  GetObject(keybitmap, sizeof snapshot, &snapshot);
  EXPECT_EQ(snapshot.bmWidth, 15 * 47);
  EXPECT_TRUE(message_box_texts().empty()) << "every deletion succeeded";

  // The brushes paint red and green.
  struct brush_case {
    HBRUSH brush;
    // A COLORREF is laid out as 0x00BBGGRR, so 0x004040FF has its full byte in red.
    COLORREF color;
  } brushes[] = {{down_brush, 0x004040FF}, {light_brush, 0x0080C000}};
  for (const auto& b : brushes) {
    HBRUSH displaced = SelectObject(surface, b.brush);
    Rectangle(surface, 10, 10, 30, 30);
    SelectObject(surface, displaced);
    // The point lies well inside the rectangle, clear of the outline, which the pen draws and not
    // the brush.
    EXPECT_EQ(pixel(20, 20), b.color);
  }
}

TEST_F(metrics, narrow_and_minimised_windows_give_zero_sizes) {
  // One pixel short of 17, so 16 / 17 truncates to a key width of 0, while the height still gives
  // rows: 100 / 12 = 8 and 100 - 7 * 8 = 44.
  open_window(16, 100);
  EXPECT_EQ(key_width, 0);
  EXPECT_EQ(quarter_width, 0);
  EXPECT_EQ(keyboard_left, 0);
  EXPECT_EQ(row_height, 8);
  EXPECT_EQ(keyboard_top, 44);
  EXPECT_EQ(kana_label_x, 0);
  for (HFONT* font : fonts_in_order) {
    // A font may be null at this size; one that exists must have width 0.
    if (*font != nullptr) {
      EXPECT_EQ(font_record(*font).lfWidth, 0);
    }
  }
  resize(0, 0);
  for (int metric : {key_width, quarter_width, row_height, keyboard_left, keyboard_top, alpha_label_x,
                     upper_label_y, kana_label_x, lower_label_y, hand_width, hand_height}) {
    EXPECT_EQ(metric, 0);
  }
  resize(640, 480);  // and back, with every object rebuilt
  EXPECT_EQ(key_width, 37);
  EXPECT_EQ(hand_width, 192);
}

TEST_F(metrics, hand_size_comes_from_the_left_picture_and_missing_pictures_draw_no_hand) {
  const std::string mismatch = "left and right fingers are not same size";
  enum class right_picture { supplied, missing, smaller };
  // A right picture of another size is reported but the hand keeps the left one's size. A missing
  // right picture is reported too and gives size 0. Without a left picture nothing is compared, so
  // there is no message.
  struct hand_case {
    bool left_loaded;
    right_picture right;
    int hand_width, hand_height;
    int messages;  // after three resizes
  } cases[] = {
      {true, right_picture::supplied, 192, 240, 0},
      {true, right_picture::smaller, 192, 240, 1},  // reported once, not on every resize
      {true, right_picture::missing, 0, 0, 1},
      {false, right_picture::missing, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Tells the cases apart in a failure: 12 is a loaded left picture with a smaller right one, 1
    // is both missing.
    SCOPED_TRACE(static_cast<int>(c.right) + 10 * c.left_loaded);
    open_window(640, 480, false);
    if (c.left_loaded) lefthand = LoadBitmap(app_instance, "lefthand");
    if (c.right == right_picture::supplied) righthand = LoadBitmap(app_instance, "righthand");
    if (c.right == right_picture::smaller) righthand = CreateCompatibleBitmap(surface, 100, 50);
    resize(320, 240);
    resize(800, 600);
    // Ends at the size where the scale is 1, so the expected hand is the picture's own 192 x 240.
    resize(640, 480);
    EXPECT_EQ(hand_width, c.hand_width);
    EXPECT_EQ(hand_height, c.hand_height);
    const auto texts = message_box_texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), mismatch), c.messages);
    TearDown();
  }
}

TEST_F(metrics, shutdown_deletes_the_brushes_even_when_they_were_never_made) {
  open_window(640, 480);
  // The window made both brushes; null handles put the globals in the state they have when none
  // were made.
  down_brush = nullptr;
  light_brush = nullptr;
  delete_drawing_objects();
  const std::vector<std::string> expected = {"fail to DeleteObject(down_brush)",
                                             "fail to DeleteObject(light_brush)"};
  // Compares the whole list, so the order counts and no other deletion may fail.
  EXPECT_EQ(message_box_texts(), expected);
  for (const auto& box : platform_test::message_boxes()) EXPECT_EQ(box.caption, "PANIC");
}
