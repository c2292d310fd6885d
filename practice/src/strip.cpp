// The practice strip of the timed drills: the 30 keys in two rows of three
// groups of five, and under each group what has been typed so far.
#include "practice/strip.h"

#include "keyboard/key_tables.h"
#include "practice/generator.h"
#include "screen/metrics.h"

namespace {

constexpr int ROWS = 2;
constexpr int GROUPS = 3;
constexpr int GROUP_LENGTH = 5;
constexpr int ROW_LENGTH = GROUPS * GROUP_LENGTH;

int group_x(int group) {
  return 3 * key_width + 4 * (group * key_width);
}
int key_line_y(int row) {
  return row_height * 3 / 2 + (row * row_height * 3) / 2;
}
int progress_line_y(int row) {
  return row_height * 22 / 10 + (row * row_height * 3) / 2;
}

void draw_key_lines(HDC surface) {
  for (int row = 0; row < ROWS; ++row)
    for (int group = 0; group < GROUPS; ++group) {
      char keys[GROUP_LENGTH];
      const int* entries = practice_string + row * ROW_LENGTH + group * GROUP_LENGTH;
      for (int k = 0; k < GROUP_LENGTH; ++k) keys[k] = practice_shown_char(entries[k]);
      TextOut(surface, group_x(group), key_line_y(row), keys, GROUP_LENGTH);
    }
}

int advance_of(HDC surface, char c) {
  ABC widths{};
  UINT code = static_cast<unsigned char>(c);
  GetCharABCWidths(surface, code, code, &widths);
  return widths.abcA + static_cast<int>(widths.abcB) + widths.abcC;
}

// Typed keys, then the next place: "_" or the wrong key in red. Places past
// it stay empty; the two blanks after each group cover what a former call
// left to the right.
void draw_progress_lines(HDC surface, int wrong_key) {
  int i = 0;
  for (int row = 0; row < ROWS; ++row)
    for (int group = 0; group < GROUPS; ++group) {
      int x = group_x(group);
      int y = progress_line_y(row);
      int advance = 0;
      for (int place = 0; place < GROUP_LENGTH; ++place) {
        char c;
        if (i < practice_cursor) {
          c = practice_shown_char(practice_string[i]);
        } else if (i == practice_cursor) {
          if (wrong_key != 0) {
            c = practice_shown_char(practice_index(wrong_key));
            SetTextColor(surface, CAPTION_RED);
          } else {
            c = '_';
          }
        } else {
          continue;
        }
        TextOut(surface, x + advance, y, &c, 1);
        i += 1;
        advance += advance_of(surface, c);
      }
      TextOut(surface, x + advance, y, "  ", 2);
    }
}

}  // namespace

void draw_practice_strip(HDC surface, int wrong_key) {
  HFONT displaced = SelectObject(surface, medium_alpha_font);
  SetTextColor(surface, DARK_BLUE);
  draw_key_lines(surface);
  SetTextColor(surface, DARK_BLUE);
  draw_progress_lines(surface, wrong_key);
  SelectObject(surface, displaced);
}
