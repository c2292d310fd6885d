// The text panels, on the pixels of a real window.
#include "panels/panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "keyboard/key_tables.h"
#include "platform/sjis.h"
#include "screen/metrics.h"
#include "support/surface_fixture.h"

namespace {

// 629 pixels wide and 480 high: key_width 37, row_height 40, keyboard_top 200.
class panels : public surface_fixture {
 protected:
  void SetUp() override { open_window(629, 480); }

  // Where the ink of a one-line text starts below the top of its cell.
  int ink_offset(const char* line) {
    clear();
    SetTextColor(surface, DARK_BLUE);
    draw_text_in(surface, line, key_width, 100, client_width - key_width, 200);
    const int offset = ink_rows(0, 100, client_width, 200).first - 100;
    clear();
    return offset;
  }
};

std::string lines_of(const char* line, int count) {
  std::string text = line;
  for (int i = 1; i < count; ++i) text += std::string("\n") + line;
  return text;
}

}  // namespace

TEST_F(panels, title_is_centred_and_underlined_by_its_byte_length) {
  ASSERT_EQ(key_width, 37);
  ASSERT_EQ(row_height, 40);
  draw_title(surface, "abc");
  // 3 bytes are 3 x 37 / 5 = 22 pixels: from (629 - 22) / 2 = 303 to 325.
  for (int x = 303; x < 325; ++x) EXPECT_EQ(pixel(x, 26), BLACK) << x;
  EXPECT_EQ(pixel(302, 26), WHITE);
  EXPECT_EQ(pixel(325, 26), WHITE);
  // The text itself is dark blue, inside its rectangle and about the centre.
  const auto rows = ink_rows(0, 0, client_width, keyboard_top);
  EXPECT_GE(rows.first, row_height / 4);
  EXPECT_LT(rows.last, row_height * 3 / 2);
  EXPECT_GT(count_color(0, 0, client_width, 26, DARK_BLUE), 0);
  const auto columns = ink_columns(0, 0, client_width, 26);
  EXPECT_LE(std::abs((columns.first + columns.last) / 2 - client_width / 2), 2);

  // A double-byte title counts two bytes a character.
  clear();
  draw_title(surface, SJ("練習"));
  const int length = 4 * 37 / 5, left = (629 - length) / 2;
  EXPECT_EQ(pixel(left, 26), BLACK);
  EXPECT_EQ(pixel(left + length - 1, 26), BLACK);
  EXPECT_EQ(pixel(left + length, 26), WHITE);
}

TEST_F(panels, message_is_placed_by_its_number_of_lines) {
  const char* line = SJ("あ");
  const int offset = ink_offset(line);
  struct message_case {
    int breaks;
    int top;
    bool warned;
  } cases[] = {
      {0, 40 * 12 / 5, false},
      {3, 40 + 4 * 40 / 5, false},
      {6, 40 * 6 / 5, false},
      {7, 40, true},  // too many lines: warned, then drawn from the first row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.breaks);
    const size_t earlier = platform_test::message_boxes().size();
    clear();
    draw_message(surface, lines_of(line, c.breaks + 1).c_str());
    const auto rows = ink_rows(0, 0, client_width, client_height);
    EXPECT_EQ(rows.first, c.top + offset);
    EXPECT_LT(rows.last, keyboard_top - row_height) << "clipped above the prompt line";
    EXPECT_GT(count_color(0, 0, client_width, keyboard_top, DARK_BLUE), 0);
    const auto& boxes = platform_test::message_boxes();
    ASSERT_EQ(boxes.size() - earlier, c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(boxes.back().text, "over 8 lines");
      EXPECT_EQ(boxes.back().caption, "Warining");
    }
  }
}

TEST_F(panels, prompt_underline_runs_from_seven_to_ten_key_widths_whatever_the_text) {
  for (const char* text : {"  A  ", "", SJ("あいう")}) {
    clear();
    draw_prompt_box(surface, text);
    const int y = keyboard_top - row_height;
    for (int x = 7 * key_width; x < 10 * key_width; ++x) ASSERT_EQ(pixel(x, y), BLACK) << x;
    EXPECT_EQ(pixel(7 * key_width - 1, y), WHITE);
    EXPECT_EQ(pixel(10 * key_width, y), WHITE);
    EXPECT_TRUE(ink_rows(0, y + 1, client_width, client_height).empty());
  }
}

TEST_F(panels, second_prompt_leaves_only_the_second_character) {
  const RECT box = {key_width, 2 * row_height, client_width - key_width, keyboard_top - row_height};
  auto prompt_pixels = [&] { return pixels(box.left, box.top, box.right, box.bottom); };
  show_prompt_key(surface, 65, 0);
  const auto a_alone = prompt_pixels();
  show_prompt_key(surface, 74, 0);
  const auto a_then_j = prompt_pixels();
  EXPECT_STREQ(prompt_text, "  J  ");
  clear();
  show_prompt_key(surface, 74, 0);
  const auto j_alone = prompt_pixels();
  EXPECT_NE(a_alone, j_alone);
  EXPECT_EQ(a_then_j, j_alone);
  EXPECT_GT(count_color(box.left, box.top, box.right, box.bottom, DARK_BLUE), 0);

  // The yen key prompts the byte 0x5C, which the Shift-JIS prompt font shows as the yen sign.
  show_prompt_key(surface, 220, 0);
  EXPECT_EQ(prompt_text[2], '\x5C');
}

TEST_F(panels, prompt_with_guide_lights_the_key_and_puts_the_hand_on_it) {
  struct guide_case {
    int with_guide;
    short marks;
  } cases[] = {{0, 0}, {2, 0}, {1, pressed_flag | hand_flag}};
  for (const auto& c : cases) {
    reset_key_flags();
    show_prompt_key(surface, 70, c.with_guide);
    EXPECT_EQ(key_table[70].flags & (pressed_flag | hand_flag), c.marks) << c.with_guide;
    EXPECT_EQ(prompt_text[2], 'F');
  }
}

TEST_F(panels, centred_lines_each_get_an_equal_band) {
  resize(629, 300);
  const char* line = SJ("あ");
  const int offset = ink_offset(line);
  struct band_case {
    std::string text;
    int band;
    std::vector<bool> inked;  // for each band from the top of the window
  } cases[] = {
      {lines_of(line, 2), 100, {false, true, true}},
      {std::string(line) + "\n\n" + line, 75, {false, true, false, true}},  // an empty line keeps its band
      // Longer than the working buffer: cut at 1023 bytes, so the break and
      // the second line are gone and the one line left gets half the height.
      {std::string(1100, 'a') + "\n" + line, 150, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    clear();
    draw_centered_lines(surface, c.text.c_str());
    for (size_t i = 0; i < c.inked.size(); ++i) {
      const int top = static_cast<int>(i) * c.band;
      const auto rows = ink_rows(0, top, client_width, top + c.band);
      EXPECT_EQ(!rows.empty(), c.inked[i]) << "band " << i;
      if (c.inked[i] && c.text.size() < 1023) {
        EXPECT_EQ(rows.first, top + offset) << "band " << i;
      }
    }
  }
}

TEST_F(panels, each_routine_restores_the_font_and_leaves_its_colour_and_mode) {
  struct routine_case {
    const char* name;
    std::function<void()> draw;
    COLORREF color_after;
    int mode_after;
  } cases[] = {
      {"title", [&] { draw_title(surface, "abc"); }, DARK_BLUE, TRANSPARENT},
      {"message", [&] { draw_message(surface, "abc"); }, DARK_BLUE, TRANSPARENT},
      {"text in", [&] { draw_text_in(surface, "abc", 0, 0, 300, 100); }, CAPTION_RED, TRANSPARENT},
      {"prompt box", [&] { draw_prompt_box(surface, "  A  "); }, CAPTION_RED, OPAQUE},
      {"prompt key", [&] { show_prompt_key(surface, 65, 0); }, DARK_BLUE, OPAQUE},
      {"centred lines", [&] { draw_centered_lines(surface, "a\nb"); }, DARK_BLUE, TRANSPARENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    SetTextColor(surface, CAPTION_RED);
    SetBkMode(surface, TRANSPARENT);
    HFONT before = SelectObject(surface, medium_fixed_font);
    c.draw();
    EXPECT_EQ(SelectObject(surface, before), medium_fixed_font);
    EXPECT_EQ(SetTextColor(surface, BLACK), c.color_after);
    EXPECT_EQ(SetBkMode(surface, OPAQUE), c.mode_after);
  }
  // draw_text_in draws in the colour it finds.
  clear();
  SetTextColor(surface, CAPTION_RED);
  draw_text_in(surface, SJ("あ"), 0, 0, 300, 100);
  EXPECT_GT(count_color(0, 0, 300, 100, CAPTION_RED), 0);
  EXPECT_EQ(count_color(0, 0, 300, 100, DARK_BLUE), 0);
}
