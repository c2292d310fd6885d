// Screen metrics: temporary definitions so that the program links.
#include "screen/metrics.h"

// Without initialisers these globals start as zero or null, since they have static storage.
int client_width, client_height;
int key_width, quarter_width, row_height;
int keyboard_left, keyboard_top;
int alpha_label_x, upper_label_y, kana_label_x, lower_label_y;
int hand_bitmap_width, hand_bitmap_height;
int hand_width, hand_height;

LOGFONT font_template;
HFONT alpha_font, kana_font, small_alpha_font, small_kana_font;
HFONT large_kana_font, medium_alpha_font, medium_kana_font, medium_fixed_font;
HBITMAP keybitmap;
HBRUSH down_brush, light_brush;
HDC memory_dc_handle;

// The bodies are empty, so a call here leaves every metric, font, brush and device context above
// as it was, and the arguments are not used.
void init_drawing(HDC) {}
void prepare_font_template() {}
void create_brushes() {}
void create_memory_dc(HDC) {}
void compute_metrics(HDC, int, int) {}
void create_fonts() {}
void delete_fonts() {}
void release_metrics_resources() {}
void delete_drawing_objects() {}
void delete_memory_dc() {}
