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

// Everything compute_metrics sets, so that the keyboard can be drawn at
// another size (the statistics window's heat map) and the window's own
// metrics and objects put back unchanged:
//   metrics_set saved = set_aside_metrics();
//   compute_metrics(surface, width, height);  ... draw ...
//   bring_back_metrics(saved);                // deletes what was made meanwhile
constexpr int SIZE_METRIC_COUNT = 13;  // key_width ... hand_height, as declared above
struct metrics_set {
  int metrics[SIZE_METRIC_COUNT];
  HFONT fonts[8];
  HBITMAP keybitmap;
};
metrics_set set_aside_metrics();
void bring_back_metrics(const metrics_set& saved);

// Back to the start values (every metric and handle zero), for a fresh
// program in the same process.
void reset_metrics_state();
