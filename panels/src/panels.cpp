// The text panels above the keyboard: the title, the instruction block, a
// caption in a given rectangle, the key prompt and lines spread down the
// window. Each selects its font and puts the displaced one back; the text
// colour and background mode it sets stay set on the surface.
#include "panels/panels.h"

#include <cstring>

#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "screen/metrics.h"

char prompt_text[6] = "     ";

namespace {

constexpr int MAX_MESSAGE_BREAKS = 6;  // eight lines fit under the title
constexpr int CENTERED_BUFFER_SIZE = 1024;
constexpr int PROMPT_CHAR = 2;  // the middle of the five cells

int count_breaks(const char* text) {
  int breaks = 0;
  for (const char* c = text; *c != '\0'; ++c) breaks += *c == '\n';
  return breaks;
}

void draw_in_font(HDC surface, HFONT font, const char* text, RECT rect) {
  HFONT displaced = SelectObject(surface, font);
  DrawText(surface, text, -1, &rect, DT_CENTER);
  SelectObject(surface, displaced);
}

void draw_line(HDC surface, int x0, int y0, int x1, int y1) {
  MoveTo(surface, x0, y0);
  LineTo(surface, x1, y1);
}

}  // namespace

void draw_title(HDC surface, const char* text) {
  SetTextColor(surface, DARK_BLUE);
  draw_in_font(surface, kana_font, text, {0, row_height / 4, client_width, row_height * 3 / 2});
  // Each byte of kana_font is a fifth of a key wide, so this spans the text.
  const int length = static_cast<int>(std::strlen(text)) * key_width / 5;
  const int left = (client_width - length) / 2;
  const int y = row_height * 13 / 20;
  draw_line(surface, left, y, left + length, y);
}

void draw_message(HDC surface, const char* text) {
  const int breaks = count_breaks(text);
  int top = row_height;
  if (breaks <= MAX_MESSAGE_BREAKS) {
    // Centres the block of breaks + 1 lines in the height of eight lines.
    top = row_height + (7 - breaks) * row_height / 5;
  } else {
    MessageBox(nullptr, "over 8 lines", "Warining", MB_OK);
  }
  SetTextColor(surface, DARK_BLUE);
  draw_in_font(surface, kana_font, text,
               {key_width, top, client_width - key_width, keyboard_top - row_height});
}

void draw_text_in(HDC surface, const char* text, int left, int top, int right, int bottom) {
  draw_in_font(surface, kana_font, text, {left, top, right, bottom});
}

void draw_prompt_box(HDC surface, const char* text) {
  const RECT box = {key_width, 2 * row_height, client_width - key_width, keyboard_top - row_height};
  // Opaque, so that the blank cells around the character cover the last one.
  SetBkMode(surface, OPAQUE);
  draw_in_font(surface, large_kana_font, text, box);
  draw_line(surface, 7 * key_width, box.bottom, 10 * key_width, box.bottom);
}

void show_prompt_key(HDC surface, int key, int with_guide) {
  show_prompt_char(surface, key, with_guide, vk_to_char(key));
}

void show_prompt_char(HDC surface, int key, int with_guide, char shown) {
  if (with_guide == 1) {
    press_key(surface, key);
    show_hand(surface, key);
  }
  prompt_text[PROMPT_CHAR] = shown;
  SetTextColor(surface, DARK_BLUE);
  draw_prompt_box(surface, prompt_text);
}

void draw_centered_lines(HDC surface, const char* text) {
  // A longer text is cut to what the buffer holds.
  char lines[CENTERED_BUFFER_SIZE];
  std::strncpy(lines, text, sizeof lines - 1);
  lines[sizeof lines - 1] = '\0';

  const int count = 1 + count_breaks(lines);
  const int band = client_height / (count + 1);
  SetTextColor(surface, DARK_BLUE);
  HFONT displaced = SelectObject(surface, kana_font);
  char* line = lines;
  for (int i = 0; i < count; ++i) {
    char* end = std::strchr(line, '\n');
    if (end != nullptr) *end = '\0';
    RECT rect = {key_width, (i + 1) * band, client_width - key_width, (i + 2) * band};
    DrawText(surface, line, -1, &rect, DT_CENTER);
    if (end != nullptr) line = end + 1;
  }
  SelectObject(surface, displaced);
}

void reset_panels_state() {
  std::strcpy(prompt_text, "     ");
}
