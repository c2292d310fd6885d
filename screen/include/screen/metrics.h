// Screen metrics, fonts and drawing resources, all derived from the client
// size and rebuilt on every size message.
#pragma once

#include "platform/win.h"

extern int client_width, client_height;
extern int key_width, quarter_width, row_height;
extern int keyboard_left, keyboard_top;
extern int alpha_label_x, upper_label_y, kana_label_x, lower_label_y;
extern int hand_bitmap_width, hand_bitmap_height;
extern int hand_width, hand_height;

extern LOGFONT font_template;
extern HFONT alpha_font, kana_font, small_alpha_font, small_kana_font;
extern HFONT large_kana_font, medium_alpha_font, medium_kana_font, medium_fixed_font;
extern HBITMAP keybitmap;
extern HBRUSH down_brush, light_brush;
extern HDC memory_dc_handle;

constexpr COLORREF DARK_BLUE = 0x00800000;
constexpr COLORREF CAPTION_RED = 0x000000C0;
constexpr COLORREF BLACK = 0x00000000;
constexpr COLORREF WHITE = 0x00FFFFFF;
constexpr COLORREF DOWN_COLOR = 0x004040FF;   // red: a pressed key
constexpr COLORREF LIGHT_COLOR = 0x0080C000;  // green: a key marked as a guide

void init_drawing(HDC surface);
void prepare_font_template();
void create_brushes();
void create_memory_dc(HDC surface);
void compute_metrics(HDC surface, int width, int height);
void create_fonts();
void delete_fonts();
// The cell height one of the eight fonts is made with at the current
// metrics; 0 for any other font.
int font_cell_height(HFONT font);
void release_metrics_resources();
void delete_drawing_objects();
void delete_memory_dc();

// Where a keyboard is drawn and in which fonts. The main window's is read
// from the metrics above (window_keyboard); another keyboard has one of its
// own (keyboard_of_size: the statistics' heat map), so that two keyboards
// are drawn without either touching the other's metrics, fonts or keys.
struct keyboard_geometry {
  int key_width = 0, quarter_width = 0, row_height = 0;
  int keyboard_left = 0, keyboard_top = 0;
  int alpha_label_x = 0, upper_label_y = 0, kana_label_x = 0, lower_label_y = 0;
  HFONT alpha_font = nullptr, kana_font = nullptr, small_alpha_font = nullptr, small_kana_font = nullptr;
  int right = 0, bottom = 0;  // of the area the keyboard's paint may reach
  bool every_legend = false;  // every key's legends, whatever its label flag says
};
keyboard_geometry window_keyboard();
// The keyboard of a client area of width x height, as compute_metrics lays
// the window's out, with fonts of its own that delete_keyboard_fonts frees.
keyboard_geometry keyboard_of_size(int width, int height);
void delete_keyboard_fonts(keyboard_geometry& keyboard);

// Back to the start values (every metric and handle zero), for a fresh
// program in the same process.
void reset_metrics_state();
