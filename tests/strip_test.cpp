// The practice strip on the program started in-process at 629 x 480 (key
// width 37, row height 40): groups at x 111, 259 and 407, key lines at y 60
// and 120, progress lines at y 88 and 148.
#include "practice/strip.h"

#include <gtest/gtest.h>

#include "host/app_state.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "practice/generator.h"
#include "screen/metrics.h"
#include "support/surface_fixture.h"

namespace {

constexpr COLORREF CELL_GREEN = 0x0000FF00;  // background of the drawn text cells
constexpr int GROUP_X[3] = {111, 259, 407};
constexpr int KEY_LINE_Y[2] = {60, 120};
constexpr int PROGRESS_LINE_Y[2] = {88, 148};
constexpr int LINE_HEIGHT = 26;  // the medium font's cell at row height 40

// A S D F G H J K L Q W E R T Y U I O P Z X C V B N M 1 2 3 4
constexpr int STRING[PRACTICE_LENGTH] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 13, 14, 15, 16, 17,
                                         18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 35, 36, 37, 38};

class strip : public surface_fixture {
 protected:
  void SetUp() override {
    open_window(629, 480);
    std::copy(STRING, STRING + PRACTICE_LENGTH, practice_string);
  }

  // Draws the strip on a clean window; the font selected before must be
  // back after.
  void draw(int cursor, int wrong_key, COLORREF background = WHITE) {
    clear();
    practice_cursor = cursor;
    SetBkColor(surface, background);
    SelectObject(surface, small_alpha_font);
    draw_practice_strip(surface, wrong_key);
    EXPECT_EQ(SelectObject(surface, alpha_font), small_alpha_font) << "font not restored";
    SetBkColor(surface, WHITE);
  }

  int advance_of(char c) {
    HFONT displaced = SelectObject(surface, medium_alpha_font);
    ABC widths{};
    GetCharABCWidths(surface, static_cast<unsigned char>(c), static_cast<unsigned char>(c), &widths);
    SelectObject(surface, displaced);
    return widths.abcA + static_cast<int>(widths.abcB) + widths.abcC;
  }

  ink_span progress_ink(int row) {
    return ink_columns(0, PROGRESS_LINE_Y[row], 629, PROGRESS_LINE_Y[row] + LINE_HEIGHT);
  }
  int red_in_progress(int row, int left, int right) {
    return count_color(left, PROGRESS_LINE_Y[row], right, PROGRESS_LINE_Y[row] + LINE_HEIGHT, CAPTION_RED);
  }
};

// With cursor 0 every group draws at least its two blanks at its origin, so
// each group's cells start at its origin on both lines.
TEST_F(strip, groups_and_lines_start_where_they_should) {
  ASSERT_EQ(key_width, 37);
  ASSERT_EQ(row_height, 40);
  draw(0, 0, CELL_GREEN);
  for (int row = 0; row < 2; ++row)
    for (int group = 0; group < 3; ++group) {
      int x = GROUP_X[group];
      SCOPED_TRACE(testing::Message() << "row " << row << ", group " << group);
      for (int y : {KEY_LINE_Y[row], PROGRESS_LINE_Y[row]}) {
        EXPECT_EQ(pixel(x, y), CELL_GREEN) << "y " << y;
        EXPECT_NE(pixel(x - 1, y), CELL_GREEN) << "y " << y;
        EXPECT_NE(pixel(x, y - 1), CELL_GREEN) << "y " << y;
      }
    }
}

// Cursor 0: the progress lines hold only "_" under the first key.
TEST_F(strip, fresh_run_shows_only_the_mark_under_the_first_key) {
  draw(0, 0);
  ink_span ink = progress_ink(0);
  EXPECT_GE(ink.first, GROUP_X[0]);
  EXPECT_LT(ink.last, GROUP_X[0] + advance_of('_'));
  EXPECT_TRUE(progress_ink(1).empty());
  EXPECT_EQ(red_in_progress(0, 0, 629), 0);
}

// Cursor 7 with a wrong key: five typed keys, two more, then the wrong key's
// character in red; nothing further.
TEST_F(strip, wrong_key_stands_in_red_at_the_cursor) {
  draw(7, practice_vk(24));  // Z
  int red_x = GROUP_X[1] + advance_of(practice_char(STRING[5])) + advance_of(practice_char(STRING[6]));
  int red_end = red_x + advance_of('Z');
  EXPECT_GT(red_in_progress(0, red_x, red_end), 0);
  EXPECT_EQ(red_in_progress(0, 0, red_x) + red_in_progress(0, red_end, 629), 0);
  ink_span ink = progress_ink(0);
  EXPECT_GE(ink.first, GROUP_X[0]);
  EXPECT_LT(ink.last, red_end);
  EXPECT_TRUE(progress_ink(1).empty());
}

// Each typed character sits under the key it matches: a complete run's
// progress lines are its key lines moved down.
TEST_F(strip, complete_run_repeats_the_key_lines_underneath) {
  draw(30, 0);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(pixels(0, KEY_LINE_Y[row], 629, KEY_LINE_Y[row] + LINE_HEIGHT),
              pixels(0, PROGRESS_LINE_Y[row], 629, PROGRESS_LINE_Y[row] + LINE_HEIGHT))
        << "row " << row;
  }
}

// A wrong key outside the practice set shows as the "." of index 32.
TEST_F(strip, non_practice_wrong_key_shows_a_dot) {
  draw(0, 32);  // Space
  HFONT displaced = SelectObject(surface, medium_alpha_font);
  SetTextColor(surface, CAPTION_RED);
  TextOut(surface, GROUP_X[0], 300, ".", 1);
  SelectObject(surface, displaced);
  int right = GROUP_X[0] + advance_of('.');
  EXPECT_GT(red_in_progress(0, GROUP_X[0], right), 0);
  EXPECT_EQ(pixels(GROUP_X[0], PROGRESS_LINE_Y[0], right, PROGRESS_LINE_Y[0] + LINE_HEIGHT),
            pixels(GROUP_X[0], 300, right, 300 + LINE_HEIGHT));
}

}  // namespace
