#include "stats/heat_keyboard.h"

#include <algorithm>
#include <array>

#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "resources/ids.h"
#include "screen/metrics.h"

namespace {

constexpr int KEYBOARD_COLUMNS = 15;  // key widths
constexpr int KEYBOARD_ROWS = 5;
// The window's layout divides the client area into 17 key widths and 12
// rows.
constexpr int CLIENT_COLUMNS = 17;
constexpr int CLIENT_ROWS = 12;
constexpr int WINDOW_KEY_WIDTH = 640 / CLIENT_COLUMNS;  // 37
constexpr int WINDOW_ROW_HEIGHT = 480 / CLIENT_ROWS;    // 40

// A special key drawn from its own entry (the second codes of CapsLock and
// the input-method keys reach another code's entry and are left out).
const special_key* own_special(int code) {
  const key_info& key = key_of(code);
  if (key.column != COLUMN_SPECIAL || key.row < 0 || key.row >= SPECIAL_KEY_COUNT) return nullptr;
  const special_key& entry = special_key_table[key.row];
  return entry.code == code ? &entry : nullptr;
}

// The keys a tint can paint: the ordinary ones, every special key of its
// own and each Shift alone.
bool paintable(int code) {
  return key_of(code).column >= 0 || own_special(code) != nullptr || is_side_shift(code);
}

std::vector<std::uint32_t> pixels_of(HBITMAP bitmap, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
  return pixels;
}

// One key in the brush and legend colour given: an ordinary key or a
// special that lights as the tutor lights it, another special key from its
// entry, and each Shift alone for the code of its side.
void paint_one(HDC surface, const keyboard_geometry& keyboard, int code, HBRUSH brush, COLORREF legends) {
  if (is_side_shift(code)) {
    paint_side_shift(surface, keyboard, code, brush, legends);
  } else if (key_of(code).column >= 0 || is_highlightable_special(code)) {
    paint_key_face(surface, keyboard, code, brush, legends);
  } else if (const special_key* entry = own_special(code)) {
    paint_special_key(surface, keyboard, *entry, brush, legends);
  }
}

// Draws the keyboard on the memory surface, each key painted with its
// colour and its legends in `legends` (or its own colour when -1). The
// Shift keys of each side come after Shift, which paints both.
void paint_keyboard(HDC surface, const keyboard_geometry& keyboard, int width, int height,
                    const COLORREF colours[256], COLORREF legends) {
  SelectObject(surface, GetStockObject(WHITE_BRUSH));
  Rectangle(surface, -1, -1, width + 1, height + 1);
  draw_keyboard(surface, keyboard);
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    if (colours[code] == UNTINTED || !paintable(code)) continue;
    HBRUSH brush = CreateSolidBrush(colours[code]);
    paint_one(surface, keyboard, code, brush, legends == UNTINTED ? colours[code] : legends);
    DeleteObject(brush);
  }
}

}  // namespace

keyboard_picture draw_tinted_keyboard(int width, int height, const COLORREF tints[256]) {
  keyboard_picture picture;
  HDC surface = CreateCompatibleDC(nullptr);
  // Keys as wide for their height as in the tutor's window at 640 x 480,
  // as large as the room allows, every legend shown; a keyboard of its own,
  // so the window's keyboard, metrics and keys are never touched.
  int key =
      std::min(width / KEYBOARD_COLUMNS, height * WINDOW_KEY_WIDTH / (KEYBOARD_ROWS * WINDOW_ROW_HEIGHT));
  int row = key * WINDOW_ROW_HEIGHT / WINDOW_KEY_WIDTH;
  keyboard_geometry keyboard = keyboard_of_size(key * CLIENT_COLUMNS, row * CLIENT_ROWS);
  keyboard.keyboard_left = 0;
  keyboard.keyboard_top = 0;
  keyboard.every_legend = true;
  picture.width = KEYBOARD_COLUMNS * keyboard.key_width + 1;
  picture.height = KEYBOARD_ROWS * keyboard.row_height + 1;
  keyboard.right = picture.width;
  keyboard.bottom = picture.height;
  HBITMAP bitmap = CreateCompatibleBitmap(surface, picture.width, picture.height);
  HBITMAP displaced = SelectObject(surface, bitmap);

  paint_keyboard(surface, keyboard, picture.width, picture.height, tints, BLACK);
  picture.pixels = pixels_of(bitmap, picture.width, picture.height);

  // Where each key is: every key painted in a grey whose level is its code,
  // its legends too, so that a key reads as one colour to its outline.
  COLORREF codes[256];
  for (int code = 0; code < 256; ++code)
    codes[code] = code < KEY_TABLE_SIZE ? RGB(code, code, code) : UNTINTED;
  paint_keyboard(surface, keyboard, picture.width, picture.height, codes, UNTINTED);
  std::vector<std::uint32_t> map = pixels_of(bitmap, picture.width, picture.height);
  picture.keys.resize(map.size());
  for (std::size_t i = 0; i < map.size(); ++i) {
    int code = static_cast<int>(map[i] & 0xFF);
    bool grey = ((map[i] >> 8) & 0xFF) == static_cast<std::uint32_t>(code) &&
                (map[i] >> 16) == static_cast<std::uint32_t>(code);
    bool key = code < KEY_TABLE_SIZE && paintable(code);
    picture.keys[i] = static_cast<std::uint8_t>(grey && key ? code : NO_KEY_HERE);
  }

  SelectObject(surface, displaced);
  DeleteObject(bitmap);
  DeleteDC(surface);
  delete_keyboard_fonts(keyboard);
  return picture;
}

namespace {

// A Shift whose side was not recorded, drawn as the other hand's.
int drawn_end(int vk, int other_end) {
  return vk == KEY_SHIFT ? shift_of_other_hand(other_end) : vk;
}

}  // namespace

std::vector<key_arrow> confusion_arrows(const keyboard_picture& picture,
                                        const std::vector<confusion_total>& confusions, int limit) {
  std::int64_t sx[256] = {}, sy[256] = {}, n[256] = {};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int vk = picture.keys[static_cast<std::size_t>(y) * picture.width + x];
      sx[vk] += x;
      sy[vk] += y;
      n[vk] += 1;
    }
  }
  std::vector<key_arrow> arrows;
  for (const confusion_total& c : confusions) {
    if (static_cast<int>(arrows.size()) == limit) break;
    int from = drawn_end(c.asked, c.pressed) & 0xFF, to = drawn_end(c.pressed, c.asked) & 0xFF;
    if (from == to || from == NO_KEY_HERE || to == NO_KEY_HERE || n[from] == 0 || n[to] == 0) continue;
    arrows.push_back({c.asked, c.pressed, double(sx[from]) / n[from], double(sy[from]) / n[from],
                      double(sx[to]) / n[to], double(sy[to]) / n[to]});
  }
  return arrows;
}
