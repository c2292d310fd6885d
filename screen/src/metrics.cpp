// Screen metrics, fonts and drawing objects.
//
// Sections:
//   1. The metrics and handles
//   2. The font table
//   3. Creation: start-up objects, then the size-dependent ones
//   4. Release
//
// Every failed window-system call is reported with panic() and the program
// carries on with the zero handle it got; selecting a zero handle changes
// nothing, so drawing goes on with the surface's current objects.
#include "screen/metrics.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/app_state.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. The metrics and handles
// ---------------------------------------------------------------------------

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

namespace {

// The hand pictures are drawn at their natural size in a 640 x 480 window.
constexpr int HAND_REFERENCE_WIDTH = 640;
constexpr int HAND_REFERENCE_HEIGHT = 480;

constexpr int KEYBOARD_COLUMNS = 15;  // key widths held by the snapshot
constexpr int SNAPSHOT_ROWS = 8;      // one row above the keyboard to the bottom

// ---------------------------------------------------------------------------
// 2. The font table
// ---------------------------------------------------------------------------

// A fraction of a metric: value * numerator / denominator, truncated.
struct fraction {
  int numerator, denominator;
};

struct font_row {
  HFONT* handle;
  fraction height;  // of row_height
  fraction width;   // of key_width
  BYTE charset;
  const char* face;
  const char* create_failure;  // nullptr: a failure goes unreported
  const char* delete_failure;
};

const char* const MINCHO = SJ("ＭＳ 明朝");
const char* const ARIAL_BOLD = "Arial Bold";
const char* const COURIER_NEW = "Courier New";

// In the order the fonts are created and deleted.
const font_row font_rows[] = {
    {&alpha_font,
     {2, 5},
     {1, 5},
     ANSI_CHARSET,
     ARIAL_BOLD,
     "fail to CreateFontIndirect(),alpha_font",
     "fail to DeleteObject(alpha_font)"},
    {&kana_font,
     {2, 5},
     {1, 5},
     SHIFTJIS_CHARSET,
     MINCHO,
     "fail to CreateFontIndirect(),kana_font",
     "fail to DeleteObject(kana_font)"},
    {&small_alpha_font,
     {1, 3},
     {1, 7},
     ANSI_CHARSET,
     ARIAL_BOLD,
     "fail to CreateFontIndirect(),small_alpha_font",
     "fail to DeleteObject(small_alpha_font)"},
    {&small_kana_font,
     {1, 3},
     {1, 7},
     SHIFTJIS_CHARSET,
     MINCHO,
     "fail to CreateFontIndirect(),small_kana_font",
     "fail to DeleteObject(small_kana_font)"},
    {&large_kana_font, {2, 1}, {1, 1}, SHIFTJIS_CHARSET, ARIAL_BOLD, nullptr, nullptr},
    {&medium_alpha_font, {2, 3}, {1, 3}, ANSI_CHARSET, ARIAL_BOLD, nullptr, nullptr},
    {&medium_kana_font, {2, 3}, {1, 3}, SHIFTJIS_CHARSET, MINCHO, nullptr, nullptr},
    {&medium_fixed_font, {2, 3}, {1, 3}, ANSI_CHARSET, COURIER_NEW, nullptr, nullptr},
};

int scaled(int value, fraction f) {
  return value * f.numerator / f.denominator;
}

void report_if(bool failed, const char* text) {
  if (failed && text != nullptr) panic(text);
}

// What the size-dependent objects failed on, told once a run: a cause that
// holds at one size (pictures of two sizes, a window too big for its
// snapshot) holds at the next, and a box at every step of a drag would
// only stand in the way.
std::vector<const char*>& reported_at_a_size() {
  static auto* reported = new std::vector<const char*>();
  return *reported;
}

void report_once_if(bool failed, const char* text) {
  if (!failed || text == nullptr) return;
  auto& reported = reported_at_a_size();
  for (const char* told : reported) {
    if (std::strcmp(told, text) == 0) return;
  }
  reported.push_back(text);
  panic(text);
}

// A null bitmap (one that failed to load) measures 0 x 0.
BITMAP bitmap_size(HBITMAP bitmap) {
  BITMAP size{};
  if (bitmap != nullptr) GetObject(bitmap, sizeof size, &size);
  return size;
}

// Deletes the object when there is one, reports a failure, and forgets the
// handle so that nothing can delete or select it again.
template <typename Handle>
void delete_handle(Handle& handle, const char* failure) {
  if (handle == nullptr) return;
  report_if(!DeleteObject(handle), failure);
  handle = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Creation
// ---------------------------------------------------------------------------

void prepare_font_template() {
  font_template = LOGFONT{};
  font_template.lfWeight = 400;
  font_template.lfQuality = 2;            // proof quality
  font_template.lfPitchAndFamily = 0x12;  // variable pitch, roman family
}

void create_brushes() {
  down_brush = CreateSolidBrush(DOWN_COLOR);
  report_if(down_brush == nullptr, "fail to CreateSolidBrush");
  light_brush = CreateSolidBrush(LIGHT_COLOR);
  report_if(light_brush == nullptr, "fail to CreateSolidBrush");
}

void create_memory_dc(HDC surface) {
  memory_dc_handle = CreateCompatibleDC(surface);
  report_if(memory_dc_handle == nullptr, "fail to CreateCompatibleDC");
  if (memory_dc_handle != nullptr) SetMapMode(memory_dc_handle, GetMapMode(surface));
}

void init_drawing(HDC surface) {
  reported_at_a_size().clear();  // a new run
  prepare_font_template();
  create_brushes();
  create_memory_dc(surface);
}

namespace {

HFONT make_font(const font_row& row, int font_row_height, int font_key_width) {
  LOGFONT font = font_template;
  font.lfHeight = scaled(font_row_height, row.height);
  font.lfWidth = scaled(font_key_width, row.width);
  font.lfCharSet = row.charset;
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::strncpy(font.lfFaceName, row.face, sizeof font.lfFaceName - 1);
  return CreateFontIndirect(&font);
}

// The keyboard's place and legends in a client area of width x height.
keyboard_geometry keyboard_layout(int width, int height) {
  keyboard_geometry k;
  k.key_width = width / 17;
  k.quarter_width = k.key_width / 4;
  k.row_height = height / 12;
  k.keyboard_left = k.key_width;
  k.keyboard_top = height - 7 * k.row_height;
  k.alpha_label_x = k.key_width * 3 / 20;
  k.upper_label_y = k.row_height / 10;
  k.kana_label_x = k.key_width * 11 / 20;
  k.lower_label_y = k.row_height / 2;
  k.right = width;
  k.bottom = height;
  return k;
}

// The keyboard's fonts are the font table's first four rows.
HFONT* keyboard_font(keyboard_geometry& k, int index) {
  HFONT* fonts[] = {&k.alpha_font, &k.kana_font, &k.small_alpha_font, &k.small_kana_font};
  return fonts[index];
}
constexpr int KEYBOARD_FONTS = 4;

}  // namespace

void create_fonts() {
  for (const auto& row : font_rows) {
    *row.handle = make_font(row, row_height, key_width);
    report_once_if(*row.handle == nullptr, row.create_failure);
  }
}

keyboard_geometry window_keyboard() {
  keyboard_geometry k;
  k.key_width = key_width;
  k.quarter_width = quarter_width;
  k.row_height = row_height;
  k.keyboard_left = keyboard_left;
  k.keyboard_top = keyboard_top;
  k.alpha_label_x = alpha_label_x;
  k.upper_label_y = upper_label_y;
  k.kana_label_x = kana_label_x;
  k.lower_label_y = lower_label_y;
  k.alpha_font = alpha_font;
  k.kana_font = kana_font;
  k.small_alpha_font = small_alpha_font;
  k.small_kana_font = small_kana_font;
  k.right = client_width;
  k.bottom = client_height;
  return k;
}

keyboard_geometry keyboard_of_size(int width, int height) {
  keyboard_geometry k = keyboard_layout(width, height);
  for (int i = 0; i < KEYBOARD_FONTS; ++i)
    *keyboard_font(k, i) = make_font(font_rows[i], k.row_height, k.key_width);
  return k;
}

void delete_keyboard_fonts(keyboard_geometry& keyboard) {
  for (int i = 0; i < KEYBOARD_FONTS; ++i)
    delete_handle(*keyboard_font(keyboard, i), font_rows[i].delete_failure);
}

void compute_metrics(HDC surface, int width, int height) {
  const keyboard_geometry k = keyboard_layout(width, height);
  key_width = k.key_width;
  quarter_width = k.quarter_width;
  row_height = k.row_height;
  keyboard_left = k.keyboard_left;
  keyboard_top = k.keyboard_top;
  alpha_label_x = k.alpha_label_x;
  upper_label_y = k.upper_label_y;
  kana_label_x = k.kana_label_x;
  lower_label_y = k.lower_label_y;

  create_fonts();

  keybitmap = CreateCompatibleBitmap(surface, KEYBOARD_COLUMNS * key_width, SNAPSHOT_ROWS * row_height);
  report_once_if(keybitmap == nullptr, "fail to CreateCompatibleBitmap(),keybitmap");

  const BITMAP left = bitmap_size(lefthand);
  const BITMAP right = bitmap_size(righthand);
  report_once_if(left.bmWidth != right.bmWidth || left.bmHeight != right.bmHeight,
                 "left and right fingers are not same size");
  // Without both pictures no hand can be drawn; a zero size draws none.
  const bool both_loaded = lefthand != nullptr && righthand != nullptr;
  hand_bitmap_width = both_loaded ? left.bmWidth : 0;
  hand_bitmap_height = both_loaded ? left.bmHeight : 0;
  hand_width = static_cast<int>(std::int32_t{width} * hand_bitmap_width / HAND_REFERENCE_WIDTH);
  hand_height = static_cast<int>(std::int32_t{height} * hand_bitmap_height / HAND_REFERENCE_HEIGHT);
}

// ---------------------------------------------------------------------------
// 4. Release
// ---------------------------------------------------------------------------

void delete_fonts() {
  for (const auto& row : font_rows) delete_handle(*row.handle, row.delete_failure);
}

void release_metrics_resources() {
  delete_fonts();
  delete_handle(keybitmap, "fail to DeleteObject(keybitmap)");
}

void delete_drawing_objects() {
  release_metrics_resources();
  // The brushes live from start-up to shutdown, so they are always there to
  // delete; a failure is reported even for one that was never made.
  report_if(!DeleteObject(down_brush), "fail to DeleteObject(down_brush)");
  down_brush = nullptr;
  report_if(!DeleteObject(light_brush), "fail to DeleteObject(light_brush)");
  light_brush = nullptr;
}

void delete_memory_dc() {
  report_if(!DeleteDC(memory_dc_handle), "fail to DeleteDC(memory_dc_handle)");
  memory_dc_handle = nullptr;
}

void reset_metrics_state() {
  reported_at_a_size().clear();
  client_width = client_height = 0;
  key_width = quarter_width = row_height = 0;
  keyboard_left = keyboard_top = 0;
  alpha_label_x = upper_label_y = kana_label_x = lower_label_y = 0;
  hand_bitmap_width = hand_bitmap_height = 0;
  hand_width = hand_height = 0;
  font_template = LOGFONT{};
  alpha_font = kana_font = small_alpha_font = small_kana_font = nullptr;
  large_kana_font = medium_alpha_font = medium_kana_font = medium_fixed_font = nullptr;
  keybitmap = nullptr;
  down_brush = light_brush = nullptr;
  memory_dc_handle = nullptr;
}

int font_cell_height(HFONT font) {
  for (const font_row& row : font_rows) {
    if (font != nullptr && *row.handle == font) return scaled(row_height, row.height);
  }
  return 0;
}
