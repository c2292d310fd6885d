// The drawing operations of the window-system layer, on the pixels of a
// headless window: shapes, blits, paint clipping, text placement and
// decoding, and the objects that must never crash.
//
// Sections:
//   1. Shapes
//   2. Blits and memory surfaces
//   3. Surfaces: defaults, paint erasing and clipping
//   4. Text
//   5. Objects at their edges
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/platform_fixture.h"

namespace {

using namespace platform_fixture;

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF GREEN = RGB(0, 192, 128);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF RED = RGB(255, 0, 0);

class gdi : public layer_window {
 protected:
  // Draws on a fresh window surface with a green brush selected.
  template <typename Draw>
  void draw_green(Draw draw) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(GREEN);
    HBRUSH old = SelectObject(dc, brush);
    draw(dc);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    DeleteObject(brush);
  }
};

// ---------------------------------------------------------------------------
// 1. Shapes
// ---------------------------------------------------------------------------

// Rectangle(l, t, r, b) covers l..r-1 x t..b-1: the outline with the pen,
// the inside with the brush, nothing else.
TEST_F(gdi, rectangle_covers_left_to_right_minus_one_with_outline_and_fill) {
  struct box {
    int l, t, r, b;
  };
  for (box c : {box{10, 20, 30, 50}, box{5, 5, 7, 7}, box{40, 40, 41, 45}, box{30, 50, 10, 20}}) {
    SCOPED_TRACE(std::to_string(c.l) + "," + std::to_string(c.t) + "," + std::to_string(c.r) + "," +
                 std::to_string(c.b));
    fill_client(WHITE);
    draw_green([&](HDC dc) { Rectangle(dc, c.l, c.t, c.r, c.b); });
    int l = std::min(c.l, c.r), r = std::max(c.l, c.r), t = std::min(c.t, c.b), b = std::max(c.t, c.b);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        bool inside = x >= l && x < r && y >= t && y < b;
        bool edge = inside && (x == l || x == r - 1 || y == t || y == b - 1);
        COLORREF want = !inside ? WHITE : edge ? BLACK : GREEN;
        ASSERT_EQ(pixel(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(gdi, line_to_leaves_out_its_end_point_and_moves_there) {
  fill_client(WHITE);
  HDC dc = GetDC(window);
  MoveTo(dc, 10, 10);
  LineTo(dc, 20, 10);  // horizontal
  LineTo(dc, 20, 30);  // vertical, from where the last one ended
  MoveTo(dc, 50, 50);
  LineTo(dc, 60, 60);  // diagonal
  ReleaseDC(window, dc);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(pixel(x, 10), BLACK) << x;
  for (int y = 10; y < 30; ++y) EXPECT_EQ(pixel(20, y), BLACK) << y;
  EXPECT_EQ(pixel(20, 30), WHITE);
  EXPECT_EQ(pixel(9, 10), WHITE);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pixel(50 + i, 50 + i), BLACK) << i;
  EXPECT_EQ(pixel(60, 60), WHITE);
  EXPECT_EQ(ink(0, 0, 200, 150, WHITE).count, 10 + 20 + 10);
}

// The Enter key's outline: it fills and outlines what Rectangle would for
// its two parts, without a line between them.
TEST_F(gdi, rectilinear_polygon_covers_like_rectangles_without_inner_line) {
  platform_test::resize_client(640, 480);
  pump();
  HDC dc = GetDC(window);
  HBRUSH fill_white = CreateSolidBrush(WHITE);
  HBRUSH old = SelectObject(dc, fill_white);
  Rectangle(dc, 0, 0, 640, 480);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  DeleteObject(fill_white);
  const POINT enter[] = {{523, 240}, {523, 280}, {532, 280}, {532, 320}, {577, 320}, {577, 240}};
  draw_green([&](HDC surface) { Polygon(surface, enter, 6); });

  auto covered = [](int x, int y) {
    return (x >= 523 && x <= 576 && y >= 240 && y <= 279) || (x >= 532 && x <= 576 && y >= 280 && y <= 319);
  };
  int green = 0;
  for (int y = 235; y < 325; ++y) {
    for (int x = 518; x < 582; ++x) {
      COLORREF p = pixel(x, y);
      if (!covered(x, y)) {
        ASSERT_EQ(p, WHITE) << x << "," << y;
        continue;
      }
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) edge |= !covered(x + dx, y + dy);
      }
      ASSERT_EQ(p, edge ? BLACK : GREEN) << x << "," << y;
      green += p == GREEN;
    }
  }
  EXPECT_EQ(pixel(576, 250), BLACK);  // the right edge is x 576, as Rectangle's r - 1
  EXPECT_EQ(pixel(550, 279), GREEN);  // no line where the two parts meet
  EXPECT_EQ(pixel(532, 279), BLACK);  // the inner corner
  EXPECT_EQ(green, 52 * 38 + 43 * 40);
}

// ---------------------------------------------------------------------------
// 2. Blits and memory surfaces
// ---------------------------------------------------------------------------

TEST_F(gdi, bitblt_copies_and_stretchblt_ands_scaled_pixels) {
  constexpr COLORREF RED_FACE = RGB(255, 64, 64), SKIN = RGB(255, 191, 127);
  fill_client(WHITE);
  HDC dc = GetDC(window);
  HBRUSH red = CreateSolidBrush(RED_FACE);
  HBRUSH old = SelectObject(dc, red);
  Rectangle(dc, 10, 10, 30, 20);
  SelectObject(dc, old);

  // The picture, two pixels: white, then skin.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, 2, 1);
  HBITMAP initial = SelectObject(memory, picture);
  ASSERT_NE(initial, nullptr);  // the memory surface's own 1x1 bitmap
  HBRUSH skin = CreateSolidBrush(SKIN);
  HBRUSH displaced = SelectObject(memory, skin);
  Rectangle(memory, -1, -1, 3, 2);  // the outline falls outside the bitmap
  SelectObject(memory, displaced);
  BitBlt(memory, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);  // a white pixel of the client
  EXPECT_EQ(GetPixel(memory, 0, 0), WHITE);
  EXPECT_EQ(GetPixel(memory, 1, 0), SKIN);

  StretchBlt(dc, 0, 0, 40, 20, memory, 0, 0, 2, 1, SRCAND);
  EXPECT_EQ(pixel(5, 5), WHITE);              // white over white
  EXPECT_EQ(pixel(15, 15), RED_FACE);         // white leaves the face as it is
  EXPECT_EQ(pixel(19, 15), RED_FACE);         // the last pixel of the left half
  EXPECT_EQ(pixel(20, 15), RGB(255, 0, 64));  // skin over the red face
  EXPECT_EQ(pixel(25, 5), SKIN);              // skin over white
  EXPECT_EQ(pixel(10, 15), BLACK);            // the outline stays black
  EXPECT_EQ(pixel(40, 5), WHITE);             // beyond the target

  // An overlapping copy within one surface reads what was there before.
  MoveTo(dc, 45, 30);
  LineTo(dc, 45, 50);
  BitBlt(dc, 50, 30, 30, 20, dc, 40, 30, SRCCOPY);
  EXPECT_EQ(pixel(45, 35), BLACK);
  EXPECT_EQ(pixel(55, 35), BLACK);
  EXPECT_EQ(pixel(65, 35), WHITE);
  ReleaseDC(window, dc);

  SelectObject(memory, initial);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(picture));
  EXPECT_TRUE(DeleteObject(skin));
  EXPECT_TRUE(DeleteObject(red));
}

// A new bitmap is black, whatever first touches it: read, drawn into in
// part, or given to the window.
TEST_F(gdi, a_new_bitmap_is_black_whatever_first_uses_it) {
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  struct first_use {
    const char* name;
    void (*use)(HDC dc, HDC memory);
    int white_pixels;  // the bitmap's pixels the use made white
    int x, y;          // a pixel of the client it made black, or -1
  };
  const first_use uses[] = {
      {"read", [](HDC, HDC) {}, 0, -1, -1},
      {"drawn into in part",
       [](HDC, HDC m) {
         HGDIOBJ old = SelectObject(m, GetStockObject(WHITE_BRUSH));
         Rectangle(m, 10, 10, 14, 13);  // a black outline around 2 x 1 of white
         SelectObject(m, old);
       },
       2, -1, -1},
      {"copied into the window", [](HDC d, HDC m) { BitBlt(d, 20, 20, 10, 10, m, 0, 0, SRCCOPY); }, 0, 25,
       25},
      {"ANDed into the window", [](HDC d, HDC m) { StretchBlt(d, 40, 20, 20, 20, m, 0, 0, 10, 10, SRCAND); },
       0, 45, 25},
  };
  for (const first_use& c : uses) {
    SCOPED_TRACE(c.name);
    fill_client(WHITE);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 600, 300);
    HBITMAP initial = SelectObject(memory, bitmap);
    c.use(dc, memory);
    if (c.x >= 0) {
      EXPECT_EQ(pixel(c.x, c.y), BLACK);
    }
    EXPECT_EQ(GetPixel(memory, 599, 299), BLACK);
    SelectObject(memory, initial);
    std::vector<uint32_t> bits(600 * 300, 0x123456u);
    EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(bits.size() * 4), bits.data()),
              static_cast<LONG>(bits.size() * 4));
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 0u), static_cast<long>(bits.size()) - c.white_pixels);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 0xFFFFFFu), c.white_pixels);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, dc);
}

// A window made smaller and then large again may get the pixels of its
// larger image back for the new one: nothing of what it showed then shows
// through, the paint erasing all of it.
TEST_F(gdi, a_window_made_smaller_and_large_again_shows_nothing_it_showed_before) {
  constexpr int WIDTH = 1200, HEIGHT = 1000;
  platform_test::resize_client(WIDTH, HEIGHT);
  pump();
  draw_green([&](HDC dc) { Rectangle(dc, -1, -1, WIDTH + 1, HEIGHT + 1); });
  ASSERT_EQ(pixel(WIDTH - 1, HEIGHT - 1), GREEN);
  for (int round = 0; round < 2; ++round) {
    platform_test::resize_client(640, 480);
    pump();
    platform_test::resize_client(WIDTH, HEIGHT);
    pump();
    EXPECT_EQ(ink(0, 0, WIDTH, HEIGHT, WHITE).count, 0) << round;
  }
}

// A bitmap given a copy of the window (the keyboard's snapshot) gives back
// exactly those pixels, in any part, whether the picture is of long runs of
// a colour (a large one is kept as runs) or of single pixels, and whether
// it is then read or drawn into.
TEST_F(gdi, a_copy_of_the_window_in_a_bitmap_comes_back_pixel_for_pixel) {
  constexpr int CLIENT_WIDTH = 1200, CLIENT_HEIGHT = 1000;
  platform_test::resize_client(CLIENT_WIDTH, CLIENT_HEIGHT);
  auto fill = [&](COLORREF colour) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    HBRUSH old = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, -1, -1, CLIENT_WIDTH + 1, CLIENT_HEIGHT + 1);
    SelectObject(dc, old);
    SelectObject(dc, old_pen);
    ReleaseDC(window, dc);
    DeleteObject(brush);
  };
  struct picture {
    const char* name;
    void (*draw)(HDC dc);
  };
  const picture pictures[] = {
      {"lines and a legend",
       [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(GREEN);
         HBRUSH old = SelectObject(dc, brush);
         Rectangle(dc, 30, 40, 90, 80);
         SelectObject(dc, old);
         DeleteObject(brush);
         MoveTo(dc, 10, 100);
         LineTo(dc, 1190, 100);
         SetTextColor(dc, BLUE);
         TextOut(dc, 100, 50, "Tab", 3);
       }},
      {"single pixels",
       [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(GREEN);
         HBRUSH old = SelectObject(dc, brush);
         for (int x = 0; x < CLIENT_WIDTH; x += 2) Rectangle(dc, x, -1, x + 3, CLIENT_HEIGHT + 1);
         SelectObject(dc, old);
         DeleteObject(brush);
       }},
  };
  constexpr int LEFT = 10, TOP = 20, WIDTH = 1100, HEIGHT = 960;
  for (const picture& c : pictures) {
    SCOPED_TRACE(c.name);
    fill(WHITE);
    HDC dc = GetDC(window);
    c.draw(dc);
    std::vector<COLORREF> shown;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) shown.push_back(pixel(LEFT + x, TOP + y));
    }
    auto was = [&](int x, int y) { return shown[static_cast<size_t>(y * WIDTH + x)]; };
    auto shows_the_copy = [&](int first_row) {
      for (int y = first_row; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
          if (pixel(LEFT + x, TOP + y) != was(x, y)) return ::testing::AssertionFailure() << x << "," << y;
        }
      }
      return ::testing::AssertionSuccess();
    };
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP snapshot = CreateCompatibleBitmap(dc, WIDTH, HEIGHT);
    HBITMAP initial = SelectObject(memory, snapshot);
    BitBlt(memory, 0, 0, WIDTH, HEIGHT, dc, LEFT, TOP, SRCCOPY);
    ReleaseDC(window, dc);

    // A part back over a window drawn over, then the whole.
    fill(RED);
    dc = GetDC(window);
    BitBlt(dc, LEFT + 25, TOP + 35, 70, 50, memory, 25, 35, SRCCOPY);
    EXPECT_EQ(pixel(LEFT + 24, TOP + 40), RED);
    EXPECT_EQ(pixel(LEFT + 95, TOP + 40), RED);
    for (int y = 35; y < 85; ++y) {
      for (int x = 25; x < 95; ++x) ASSERT_EQ(pixel(LEFT + x, TOP + y), was(x, y)) << x << "," << y;
    }
    BitBlt(dc, LEFT, TOP, WIDTH, HEIGHT, memory, 0, 0, SRCCOPY);
    EXPECT_TRUE(shows_the_copy(0));
    EXPECT_EQ(pixel(LEFT - 1, TOP), RED);

    // Read, and drawn into: the copy's pixels with the drawing over them.
    EXPECT_EQ(GetPixel(memory, 31, 41), was(31, 41));
    MoveTo(memory, 0, 0);
    LineTo(memory, 5, 0);
    fill(RED);
    BitBlt(dc, LEFT, TOP, WIDTH, HEIGHT, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(pixel(LEFT + 2, TOP), BLACK);
    EXPECT_TRUE(shows_the_copy(1));
    ReleaseDC(window, dc);
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(snapshot);
  }
}

// ---------------------------------------------------------------------------
// 3. Surfaces: defaults, paint erasing and clipping
// ---------------------------------------------------------------------------

// Pixels of a cell that are neither `a` nor `b`.
int other_pixels(int left, int top, int right, int bottom, COLORREF a, COLORREF b) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += pixel(x, y) != a && pixel(x, y) != b;
  }
  return n;
}

// Black one-pixel pen, white brush, opaque white background, black text,
// the system font's 16-pixel cell; nothing set on one surface carries over.
TEST_F(gdi, a_fresh_surface_has_the_default_objects_and_modes) {
  fill_client(BLUE);
  for (int x : {40, 100}) {
    HDC dc = GetDC(window);
    if (x == 40) Rectangle(dc, 10, 10, 20, 20);
    ABC abc{};
    GetCharABCWidths(dc, 'W', 'W', &abc);
    int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    TextOut(dc, x, 10, "W", 1);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ReleaseDC(window, dc);
    EXPECT_EQ(other_pixels(x, 10, x + advance, 26, WHITE, BLACK), 0) << x;
    EXPECT_GT(ink(x, 10, x + advance, 26, WHITE).count, 0) << x;
    EXPECT_EQ(pixel(x - 1, 10), BLUE);
    EXPECT_EQ(pixel(x, 26), BLUE);
  }
  EXPECT_EQ(pixel(10, 10), BLACK);
  EXPECT_EQ(pixel(19, 19), BLACK);
  EXPECT_EQ(pixel(15, 15), WHITE);
}

// The paint erases the invalid region to white and draws only there;
// reading back through the paint surface sees the whole client area.
TEST_F(gdi, paint_erases_and_clips_to_the_invalid_region_but_reads_everything) {
  fill_client(BLUE);
  pump();
  ASSERT_FALSE(platform_test::paint_pending());
  HRGN region = CreateRectRgn(20, 20, 40, 30);
  InvalidateRgn(window, region, TRUE);
  DeleteObject(region);
  RECT more{100, 100, 110, 105};
  InvalidateRect(window, &more, TRUE);
  EXPECT_TRUE(platform_test::paint_pending());

  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(platform_test::paint_pending());
  EXPECT_EQ(paint.rcPaint.left, 20);
  EXPECT_EQ(paint.rcPaint.top, 20);
  EXPECT_EQ(paint.rcPaint.right, 110);
  EXPECT_EQ(paint.rcPaint.bottom, 105);
  EXPECT_EQ(pixel(25, 25), WHITE);  // erased
  EXPECT_EQ(pixel(105, 102), WHITE);
  EXPECT_EQ(pixel(60, 60), BLUE);  // inside the bounding box, not invalid
  HBRUSH green = CreateSolidBrush(GREEN);
  HBRUSH old = SelectObject(dc, green);
  Rectangle(dc, 0, 0, 200, 150);
  SelectObject(dc, old);
  DeleteObject(green);

  HDC memory = CreateCompatibleDC(dc);
  HBITMAP copy = CreateCompatibleBitmap(dc, 200, 150);
  HBITMAP initial = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, 200, 150, dc, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
  EXPECT_EQ(pixel(25, 25), GREEN);
  EXPECT_EQ(pixel(20, 20), GREEN);  // the outline at 0,0 lies outside the region
  EXPECT_EQ(pixel(60, 60), BLUE);
  EXPECT_EQ(pixel(19, 25), BLUE);
  EXPECT_EQ(GetPixel(memory, 60, 60), BLUE);  // read unclipped
  EXPECT_EQ(GetPixel(memory, 25, 25), GREEN);
  EXPECT_EQ(GetPixel(memory, 200, 0), 0xFFFFFFFFu);
  SelectObject(memory, initial);
  DeleteDC(memory);
  DeleteObject(copy);
}

// ---------------------------------------------------------------------------
// 4. Text
// ---------------------------------------------------------------------------

HFONT make_font(int height, int width, BYTE charset, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = 400;
  lf.lfCharSet = charset;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 0x12;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

int advance_of(HDC dc, UINT code) {
  ABC abc{};
  EXPECT_TRUE(GetCharABCWidths(dc, code, code, &abc));
  return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
}

struct text_case {
  const char* face;
  BYTE charset;
  int height, width;
  const char* text;  // one character, Shift-JIS for charset 128
};

// The first cell's top-left is (x, y): the glyph's ink lies inside
// [x, x + advance) x [y, y + lfHeight), and OPAQUE fills exactly that cell.
TEST_F(gdi, text_out_places_the_cell_at_x_y_and_fills_it_when_opaque) {
  const text_case cases[] = {
      {"Arial Bold", ANSI_CHARSET, 16, 7, "W"},
      {"Arial Bold", ANSI_CHARSET, 26, 12, "g"},
      {SJ("ＭＳ 明朝"), SHIFTJIS_CHARSET, 16, 7, SJ("あ")},
      {SJ("ＭＳ 明朝"), SHIFTJIS_CHARSET, 26, 12, "y"},
      {"Courier New", ANSI_CHARSET, 26, 12, "M"},
      {"Arial Bold", SHIFTJIS_CHARSET, 80, 37, SJ("ま")},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.height));
    fill_client(BLUE);
    HFONT font = make_font(c.height, c.width, c.charset, c.face);
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(window);
    HFONT old = SelectObject(dc, font);
    int n = static_cast<int>(std::strlen(c.text));
    UINT code = n == 2 ? (static_cast<unsigned char>(c.text[0]) << 8 | static_cast<unsigned char>(c.text[1]))
                       : static_cast<unsigned char>(c.text[0]);
    int advance = advance_of(dc, code);
    SetBkColor(dc, GREEN);
    TextOut(dc, 20, 10, c.text, n);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    DeleteObject(font);

    EXPECT_GE(advance, c.width);
    ink_box cell = ink(0, 0, 200, 150, BLUE);
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.top, 10);
    EXPECT_EQ(cell.right, 20 + advance);
    EXPECT_EQ(cell.bottom, 10 + c.height);
    EXPECT_EQ(cell.count, advance * c.height);
    EXPECT_EQ(other_pixels(20, 10, 20 + advance, 10 + c.height, GREEN, BLACK), 0) << "no antialiasing";
    EXPECT_GT(ink(20, 10, 20 + advance, 10 + c.height, GREEN).count, 0);
  }
}

// The wider the requested average width, the wider the text.
TEST_F(gdi, the_average_width_of_a_font_follows_lf_width) {
  HDC dc = GetDC(window);
  int previous = 0;
  for (int width : {5, 7, 12}) {
    HFONT font = make_font(16, width, ANSI_CHARSET, "Arial Bold");
    HFONT old = SelectObject(dc, font);
    int sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) sum += advance_of(dc, static_cast<UINT>(c));
    SelectObject(dc, old);
    DeleteObject(font);
    EXPECT_GT(sum, previous) << width;
    EXPECT_NEAR(sum / 26.0, width, width * 0.35) << width;
    previous = sum;
  }
  ReleaseDC(window, dc);
}

// With the Shift-JIS character set the byte 0x5C is the yen sign: it draws
// as the same font draws 0xA5 of Windows-1252, not as a backslash.
TEST_F(gdi, backslash_byte_draws_as_yen_in_shift_jis_fonts) {
  auto draw = [&](BYTE charset, const char* text) {
    fill_client(WHITE);
    HFONT font = make_font(26, 12, charset, SJ("ＭＳ 明朝"));
    HDC dc = GetDC(window);
    HFONT old = SelectObject(dc, font);
    TextOut(dc, 10, 10, text, 1);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    DeleteObject(font);
    std::vector<COLORREF> pixels;
    for (int y = 10; y < 36; ++y) {
      for (int x = 10; x < 30; ++x) pixels.push_back(pixel(x, y));
    }
    return pixels;
  };
  std::vector<COLORREF> yen = draw(SHIFTJIS_CHARSET, "\\");
  EXPECT_EQ(yen, draw(ANSI_CHARSET, "\xA5"));
  EXPECT_NE(yen, draw(ANSI_CHARSET, "\\"));
  // Broken double-byte text draws something and does not crash.
  HDC dc = GetDC(window);
  HFONT font = make_font(16, 7, SHIFTJIS_CHARSET, SJ("ＭＳ 明朝"));
  HFONT old = SelectObject(dc, font);
  EXPECT_TRUE(TextOut(dc, 0, 0, "\x82", 1));
  EXPECT_TRUE(TextOut(dc, 0, 0, "\x82\x0A\xFF\xFD\x80\xA0", 6));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
}

// Lines go down a cell height each, an empty one included, each centred
// in the rectangle, and nothing is drawn outside it.
TEST_F(gdi, draw_text_centres_each_line_and_clips_to_the_rectangle) {
  fill_client(WHITE);
  HDC dc = GetDC(window);
  int w_advance = advance_of(dc, 'W');
  RECT area{20, 10, 180, 70};
  int height = DrawText(dc, "WW\n\nW\nWWWWWWWWWWWWWWWWWWWWWWWWWW\nW", -1, &area, DT_CENTER);
  ReleaseDC(window, dc);
  EXPECT_EQ(height, 5 * 16);
  auto line = [&](int i) { return ink(0, 10 + 16 * i, 200, 26 + 16 * i, WHITE); };
  EXPECT_EQ(line(0).left, 20 + (160 - 2 * w_advance) / 2);  // the OPAQUE cells show the line's extent
  EXPECT_EQ(line(0).right, 20 + (160 - 2 * w_advance) / 2 + 2 * w_advance);
  EXPECT_EQ(line(1).count, 0);
  EXPECT_EQ(line(2).left, 20 + (160 - w_advance) / 2);
  EXPECT_EQ(line(3).left, 20);  // wider than the rectangle: clipped at both sides
  EXPECT_EQ(line(3).right, 180);
  EXPECT_EQ(ink(0, 70, 200, 150, WHITE).count, 0);  // the fifth line is below the bottom
  EXPECT_EQ(ink(0, 0, 200, 10, WHITE).count, 0);
}

// Each face name the program asks for is drawn by its typeface in every
// locale: the installed families are found by any of their names, and under
// ja_JP.UTF-8 the toolkit names them in Japanese ("IPAゴシック"). Kana and
// kanji come from the Japanese face of the row. (./test.sh runs the suite
// under both C and ja_JP.UTF-8.)
TEST_F(gdi, each_face_name_is_drawn_by_its_typeface_in_any_locale) {
  struct face_case {
    const char* face;  // nullptr: the system font
    BYTE charset;
    const char* latin;
    const char* japanese;
  };
  const face_case cases[] = {
      {SJ("ＭＳ 明朝"), SHIFTJIS_CHARSET, "IPAMincho", "IPAMincho"},
      {SJ("ＭＳ ゴシック"), SHIFTJIS_CHARSET, "IPAGothic", "IPAGothic"},
      {"Arial Bold", ANSI_CHARSET, "Liberation Sans", "IPAGothic"},
      {"Arial Bold", SHIFTJIS_CHARSET, "Liberation Sans", "IPAGothic"},
      {"Courier New", ANSI_CHARSET, "Liberation Mono", "IPAGothic"},
      {"Some Face Nobody Has", ANSI_CHARSET, "IPAGothic", "IPAGothic"},
      {nullptr, SHIFTJIS_CHARSET, "IPAGothic", "IPAGothic"},
  };
  for (const face_case& c : cases) {
    SCOPED_TRACE(c.face != nullptr ? c.face : "the system font");
    HFONT font = c.face != nullptr ? make_font(16, 7, c.charset, c.face) : nullptr;
    platform_test::Typefaces faces = platform_test::typefaces_of(font);
    EXPECT_EQ(faces.latin, c.latin);
    EXPECT_EQ(faces.japanese, c.japanese);
    if (font != nullptr) DeleteObject(font);
  }
}

// ---------------------------------------------------------------------------
// 5. Objects at their edges
// ---------------------------------------------------------------------------

TEST_F(gdi, empty_sizes_null_handles_and_selected_objects_do_not_crash) {
  HDC dc = GetDC(window);
  for (int size : {0, -5}) {
    HBITMAP empty = CreateCompatibleBitmap(dc, size, 10);
    ASSERT_NE(empty, nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObject(empty, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 0);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP initial = SelectObject(memory, empty);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 10, 10, memory, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 10, 10, memory, 0, 0, 0, 10, SRCAND));
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(empty);
  }
  HBITMAP big = CreateCompatibleBitmap(dc, 555, 320);
  BITMAP info{};
  GetObject(to_gdi(big), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 555);
  EXPECT_EQ(info.bmHeight, 320);
  EXPECT_EQ(info.bmBitsPixel, 32);

  // Fonts of zero height draw nothing; zero width is the face's own width.
  fill_client(WHITE);
  for (auto [height, width] : {std::pair{0, 7}, std::pair{16, 0}, std::pair{0, 0}}) {
    HFONT font = make_font(height, width, SHIFTJIS_CHARSET, SJ("ＭＳ 明朝"));
    ASSERT_NE(font, nullptr);
    HFONT old = SelectObject(dc, font);
    TextOut(dc, 10, 10, "A", 1);
    SelectObject(dc, old);
    DeleteObject(font);
  }

  // Selecting null changes nothing; deleting a selected font is safe and the
  // surface goes on with it until it lets go.
  HFONT font = make_font(16, 7, ANSI_CHARSET, "Arial Bold");
  HFONT system = SelectObject(dc, font);
  EXPECT_EQ(SelectObject(dc, static_cast<HFONT>(nullptr)), nullptr);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(TextOut(dc, 10, 40, "W", 1));
  EXPECT_EQ(SelectObject(dc, system), nullptr) << "the deleted font went when it was let go";
  EXPECT_FALSE(DeleteObject(static_cast<HGDIOBJ>(nullptr)));
  EXPECT_FALSE(DeleteObject(font)) << "a second delete is refused";
  ReleaseDC(window, dc);
  EXPECT_EQ(LoadBitmap(instance, "missing"), nullptr);
  DeleteObject(big);
}

}  // namespace
