// Drawing the keyboard, lighting keys and putting them back.
//
// The keyboard is drawn in full only on paint events; the lesson then copies
// the keyboard area into keybitmap, and every highlight is undone by copying
// the key's pixels back from that snapshot rather than by redrawing it.
//
// Every drawing routine takes the keyboard's geometry and fonts
// (keyboard_geometry, screen/metrics.h); the routines named without one
// draw the main window's.
//
// Sections:
//   1. Geometry and small drawing helpers
//   2. Ordinary keys
//   3. Special keys, Enter and Shift
//   4. The whole keyboard
//   5. Lighting and releasing keys, the snapshot
//   6. Repaint requests
#include "keyboard/render.h"

#include <algorithm>
#include <cstring>

#include "host/app_state.h"
#include "resources/ids.h"
#include "screen/metrics.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Geometry and small drawing helpers
// ---------------------------------------------------------------------------

int column_x(const keyboard_geometry& k, int column) {
  return column * k.quarter_width + k.keyboard_left;
}
int row_y(const keyboard_geometry& k, int row) {
  return row * k.row_height + k.keyboard_top;
}

// Draws a legend when the key top carries one; absent and empty legends
// draw nothing.
void draw_legend(HDC surface, int x, int y, const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  TextOut(surface, x, y, text, static_cast<int>(std::strlen(text)));
}

bool shows_legends(const keyboard_geometry& k, const key_info& key) {
  return k.every_legend || (key.flags & label_flag) != 0;
}

bool is_labelled(const keyboard_geometry& k, int code) {
  return shows_legends(k, key_of(code));
}

}  // namespace

// Shared with the hand guide.
void restore_from_snapshot(HDC surface, int x, int y, int width, int height) {
  // The snapshot holds only its own area; whatever lies outside it on the
  // screen is left as it is.
  int snapshot_left = keyboard_left;
  int snapshot_top = keyboard_top - row_height;
  int left = std::max(x, snapshot_left);
  int top = std::max(y, snapshot_top);
  int right = std::min(x + width, snapshot_left + 15 * key_width);
  int bottom = std::min(y + height, snapshot_top + 8 * row_height);
  if (right <= left || bottom <= top) return;
  HBITMAP displaced = SelectObject(memory_dc_handle, keybitmap);
  BitBlt(surface, left, top, right - left, bottom - top, memory_dc_handle, left - snapshot_left,
         top - snapshot_top, SRCCOPY);
  SelectObject(memory_dc_handle, displaced);
}

void invalidate_rectangle(int left, int top, int right, int bottom) {
  HRGN region = CreateRectRgn(left, top, right, bottom);
  InvalidateRgn(main_window, region, TRUE);
  DeleteObject(region);
}

// ---------------------------------------------------------------------------
// 2. Ordinary keys
// ---------------------------------------------------------------------------

namespace {

void draw_key_face_in(HDC surface, const keyboard_geometry& k, const key_info& key) {
  if (key.column < 0) return;
  int left = column_x(k, key.column);
  int top = row_y(k, key.row);
  Rectangle(surface, left, top, left + k.key_width, top + k.row_height);
  if (!shows_legends(k, key)) return;
  draw_legend(surface, left + k.alpha_label_x, top + k.upper_label_y, key.shifted_char);
  draw_legend(surface, left + k.alpha_label_x, top + k.lower_label_y, key.plain_char);
}

void draw_key_kana_in(HDC surface, const keyboard_geometry& k, const key_info& key) {
  if (key.column < 0 || !shows_legends(k, key)) return;
  int left = column_x(k, key.column);
  int top = row_y(k, key.row);
  draw_legend(surface, left + k.kana_label_x, top + k.upper_label_y, key.shifted_kana);
  draw_legend(surface, left + k.kana_label_x, top + k.lower_label_y, key.plain_kana);
}

}  // namespace

void draw_key_face(HDC surface, const key_info& key) {
  draw_key_face_in(surface, window_keyboard(), key);
}

void draw_key_kana(HDC surface, const key_info& key) {
  draw_key_kana_in(surface, window_keyboard(), key);
}

// ---------------------------------------------------------------------------
// 3. Special keys, Enter and Shift
// ---------------------------------------------------------------------------

namespace {

RECT special_rect(const keyboard_geometry& k, const special_key& entry, int index) {
  int left = column_x(k, entry.origin[index][0]);
  int top = row_y(k, entry.origin[index][1]);
  return {left, top, left + entry.width * k.quarter_width, top + entry.height * k.row_height};
}

bool has_position(const special_label& label) {
  return label.x_divisor != 0 && label.y_divisor != 0;
}

void draw_special_label(HDC surface, const keyboard_geometry& k, const RECT& rect,
                        const special_label& label) {
  draw_legend(surface, rect.left + k.key_width / label.x_divisor, rect.top + k.row_height / label.y_divisor,
              label.text);
}

// The legends of one font kind in one rectangle, the font already selected.
void draw_special_labels_of_kind(HDC surface, const keyboard_geometry& k, const special_key& entry,
                                 const RECT& rect, int font_kind) {
  for (const special_label& label : entry.labels) {
    if (has_position(label) && label.font_kind == font_kind) draw_special_label(surface, k, rect, label);
  }
}

void draw_rect(HDC surface, const RECT& rect) {
  Rectangle(surface, rect.left, rect.top, rect.right, rect.bottom);
}

void restore_rect(HDC surface, const RECT& rect) {
  restore_from_snapshot(surface, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The two Shift keys differ only in where they start and how wide they are.
struct shift_shape {
  int column;
  int width;  // quarter-key units
};
constexpr shift_shape left_shift_shape = {0, 9};
constexpr shift_shape right_shift_shape = {53, 7};

RECT shift_rect(const keyboard_geometry& k, const shift_shape& shape) {
  int top = row_y(k, 3);
  return {column_x(k, shape.column), top, column_x(k, shape.column + shape.width), top + k.row_height};
}

// Draws a legend in small_alpha_font and selects the displaced font back.
void draw_small_alpha_legend(HDC surface, const keyboard_geometry& k, int x, int y, const char* text) {
  HFONT displaced = SelectObject(surface, k.small_alpha_font);
  draw_legend(surface, x, y, text);
  SelectObject(surface, displaced);
}

void draw_shift(HDC surface, const keyboard_geometry& k, int mode, const shift_shape& shape) {
  RECT rect = shift_rect(k, shape);
  if (mode == 0) {
    draw_rect(surface, rect);
    draw_small_alpha_legend(surface, k, rect.left + k.key_width / 5, rect.top + k.row_height / 3, "Shift");
  } else if (mode == 1) {
    restore_rect(surface, rect);
  }
}

void draw_left_shift_in(HDC surface, const keyboard_geometry& k, int mode) {
  draw_shift(surface, k, mode, left_shift_shape);
}
void draw_right_shift_in(HDC surface, const keyboard_geometry& k, int mode) {
  draw_shift(surface, k, mode, right_shift_shape);
}

void draw_special_key_in(HDC surface, const keyboard_geometry& k, const special_key& entry) {
  HFONT displaced = SelectObject(surface, k.small_alpha_font);
  if (entry.rect_count == 0) {
    if (entry.draw_routine != nullptr) entry.draw_routine(surface, k, 0);
  } else {
    for (int i = 0; i < entry.rect_count; ++i) {
      RECT rect = special_rect(k, entry, i);
      draw_rect(surface, rect);
      if (!is_labelled(k, entry.code)) continue;
      for (const special_label& label : entry.labels) {
        if (!has_position(label)) continue;
        SelectObject(surface, label.font_kind == 1 ? k.small_alpha_font : k.small_kana_font);
        draw_special_label(surface, k, rect, label);
      }
    }
  }
  SelectObject(surface, displaced);
}

// Three passes, one per font, so that each font is selected only once.
void draw_special_keys_in(HDC surface, const keyboard_geometry& k) {
  HFONT displaced = SelectObject(surface, k.small_alpha_font);
  for (const special_key& entry : special_key_table) {
    for (int i = 0; i < entry.rect_count; ++i) {
      RECT rect = special_rect(k, entry, i);
      draw_rect(surface, rect);
      if (is_labelled(k, entry.code)) draw_special_labels_of_kind(surface, k, entry, rect, 1);
    }
  }
  SelectObject(surface, k.small_kana_font);
  for (const special_key& entry : special_key_table) {
    if (!is_labelled(k, entry.code)) continue;
    for (int i = 0; i < entry.rect_count; ++i)
      draw_special_labels_of_kind(surface, k, entry, special_rect(k, entry, i), 2);
  }
  for (const special_key& entry : special_key_table) {
    if (entry.rect_count == 0 && entry.draw_routine != nullptr) entry.draw_routine(surface, k, 0);
  }
  SelectObject(surface, displaced);
}

}  // namespace

void draw_special_key(HDC surface, const special_key& entry) {
  draw_special_key_in(surface, window_keyboard(), entry);
}

void draw_special_keys(HDC surface) {
  draw_special_keys_in(surface, window_keyboard());
}

void draw_enter_key_in(HDC surface, const keyboard_geometry& k, int mode) {
  int x = column_x(k, 54);
  int y = k.keyboard_top + k.row_height;
  const int row = k.row_height, quarter = k.quarter_width;
  if (mode == 0) {
    const POINT outline[6] = {{x, y},
                              {x, y + row},
                              {x + quarter, y + row},
                              {x + quarter, y + 2 * row},
                              {x + 6 * quarter, y + 2 * row},
                              {x + 6 * quarter, y}};
    Polygon(surface, outline, 6);
    draw_small_alpha_legend(surface, k, x + k.key_width / 3, y + row / 3, "Enter");
  } else if (mode == 1) {
    restore_from_snapshot(surface, x, y, 6 * quarter, row);
    restore_from_snapshot(surface, x + quarter, y + row, 5 * quarter, row);
  }
}

void draw_shift_keys_in(HDC surface, const keyboard_geometry& k, int mode) {
  draw_left_shift_in(surface, k, mode);
  draw_right_shift_in(surface, k, mode);
}

void draw_enter_key(HDC surface, int mode) {
  draw_enter_key_in(surface, window_keyboard(), mode);
}

void draw_left_shift(HDC surface, int mode) {
  draw_left_shift_in(surface, window_keyboard(), mode);
}
void draw_right_shift(HDC surface, int mode) {
  draw_right_shift_in(surface, window_keyboard(), mode);
}

void draw_shift_keys(HDC surface, int mode) {
  draw_shift_keys_in(surface, window_keyboard(), mode);
}

void draw_side_shift(HDC surface, const keyboard_geometry& k, int side) {
  if (side == static_cast<int>(VK_LSHIFT)) {
    draw_left_shift_in(surface, k, 0);
  } else {
    draw_right_shift_in(surface, k, 0);
  }
}

// ---------------------------------------------------------------------------
// 4. The whole keyboard
// ---------------------------------------------------------------------------

namespace {

// The whole width: a legend may run past its key.
bool reaches_keyboard(HDC surface, const keyboard_geometry& k) {
  const RECT area{0, k.keyboard_top - k.row_height, k.right, k.bottom};
  return RectVisible(surface, &area) != FALSE;
}

}  // namespace

bool reaches_keyboard(HDC surface) {
  return reaches_keyboard(surface, window_keyboard());
}

// A paint whose region misses the keyboard (a few figures above it) would
// draw none of it: it is left out, which costs every key's outline and
// legends for nothing.
void draw_keyboard(HDC surface, const keyboard_geometry& k) {
  SetTextColor(surface, BLACK);
  if (!reaches_keyboard(surface, k)) return;
  HFONT displaced = SelectObject(surface, k.alpha_font);
  for (const key_info& key : key_table) draw_key_face_in(surface, k, key);
  SelectObject(surface, k.kana_font);
  for (const key_info& key : key_table) draw_key_kana_in(surface, k, key);
  draw_special_keys_in(surface, k);
  SelectObject(surface, displaced);
}

void draw_keyboard(HDC surface) {
  draw_keyboard(surface, window_keyboard());
}

void show_keyboard(HDC surface, int row_mask) {
  set_row_labels(row_mask);
  draw_keyboard(surface);
}

// ---------------------------------------------------------------------------
// 5. Lighting and releasing keys, the snapshot
// ---------------------------------------------------------------------------

namespace {

const special_key* highlightable_entry(int code) {
  const key_info& key = key_of(code);
  if (key.column != COLUMN_SPECIAL || !is_highlightable_special(code)) return nullptr;
  if (key.row < 0 || key.row >= SPECIAL_KEY_COUNT) return nullptr;
  return &special_key_table[key.row];
}

}  // namespace

void paint_key(HDC surface, int code, HBRUSH brush) {
  paint_key_in(surface, code, brush, WHITE);
}

namespace {

// A lit key's brush and legends; the transparent mode and the colour stay
// set on the surface.
template <typename Draw>
void paint_with(HDC surface, HBRUSH brush, COLORREF legends, Draw draw) {
  HBRUSH displaced = SelectObject(surface, brush);
  SetBkMode(surface, TRANSPARENT);
  SetTextColor(surface, legends);
  draw();
  SelectObject(surface, displaced);
}

void (*other_hands_shift(int code))(HDC, int) {
  return shift_of_other_hand(code) == static_cast<int>(VK_RSHIFT) ? draw_right_shift : draw_left_shift;
}

}  // namespace

void paint_key_face(HDC surface, const keyboard_geometry& k, int code, HBRUSH brush, COLORREF legends) {
  const key_info& key = key_of(code);
  paint_with(surface, brush, legends, [&] {
    if (const special_key* entry = highlightable_entry(code)) {
      draw_special_key_in(surface, k, *entry);
    } else if (key.column >= 0) {
      HFONT displaced_font = SelectObject(surface, k.alpha_font);
      draw_key_face_in(surface, k, key);
      SelectObject(surface, k.kana_font);
      draw_key_kana_in(surface, k, key);
      SelectObject(surface, displaced_font);
    }
  });
}

void paint_special_key(HDC surface, const keyboard_geometry& k, const special_key& entry, HBRUSH brush,
                       COLORREF legends) {
  paint_with(surface, brush, legends, [&] { draw_special_key_in(surface, k, entry); });
}

void paint_side_shift(HDC surface, const keyboard_geometry& k, int side, HBRUSH brush, COLORREF legends) {
  paint_with(surface, brush, legends, [&] { draw_side_shift(surface, k, side); });
}

void paint_key_in(HDC surface, int code, HBRUSH brush, COLORREF legends) {
  paint_key_face(surface, window_keyboard(), code, brush, legends);
  // Also for keys that draw nothing: the lesson's key-up releases them.
  key_of(code).flags |= pressed_flag;
}

void press_key(HDC surface, int code) {
  paint_key(surface, code, down_brush);
}
void mark_key(HDC surface, int code) {
  paint_key(surface, code, light_brush);
}

void press_key_labelled(HDC surface, int code) {
  key_info& key = key_of(code);
  short remembered = key.flags;
  key.flags |= label_flag;
  press_key(surface, code);
  key.flags = remembered;
}

void release_key(HDC surface, int code) {
  key_info& key = key_of(code);
  const keyboard_geometry k = window_keyboard();
  if (const special_key* entry = highlightable_entry(code)) {
    if (entry->draw_routine != nullptr) {
      entry->draw_routine(surface, k, 1);
    } else {
      for (int i = 0; i < entry->rect_count; ++i) restore_rect(surface, special_rect(k, *entry, i));
    }
  } else if (key.column >= 0) {
    restore_from_snapshot(surface, column_x(k, key.column), row_y(k, key.row), key_width, row_height);
  }
  key.flags &= ~pressed_flag;
}

void press_shift_for(HDC surface, int code) {
  paint_with(surface, down_brush, WHITE, [&] { other_hands_shift(code)(surface, 0); });
  key_of(KEY_SHIFT).flags |= pressed_flag;
}

void release_shift_for(HDC surface, int code) {
  other_hands_shift(code)(surface, 1);
  key_of(KEY_SHIFT).flags &= ~pressed_flag;
}

void save_keyboard(HDC surface) {
  HBITMAP displaced = SelectObject(memory_dc_handle, keybitmap);
  BitBlt(memory_dc_handle, 0, 0, 15 * key_width, 8 * row_height, surface, keyboard_left,
         keyboard_top - row_height, SRCCOPY);
  SelectObject(memory_dc_handle, displaced);
}

// ---------------------------------------------------------------------------
// 6. Repaint requests
// ---------------------------------------------------------------------------
// The surface is not touched: a key lit later in the same event must be
// drawn in full, so no clipping region is left on it.

void invalidate_all(HDC /*surface*/) {
  invalidate_rectangle(0, 0, client_width, client_height);
}

void invalidate_text_area(HDC /*surface*/) {
  invalidate_rectangle(key_width, 0, client_width - key_width, keyboard_top - 1);
}

void invalidate_key(HDC /*surface*/, int code) {
  const key_info& key = key_of(code);
  if (key.column < 0) return;
  const keyboard_geometry k = window_keyboard();
  int left = column_x(k, key.column);
  int top = row_y(k, key.row);
  invalidate_rectangle(left, top, left + key_width, top + row_height);
}
