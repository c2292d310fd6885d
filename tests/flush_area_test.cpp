// What a key event in a drill sends to the screen: only the rectangles it
// changed, never the whole window or one box around everything it touched,
// and every pixel it changed inside them.
#include <gtest/gtest.h>

#include <vector>

#include "support/lesson_driver.h"

namespace {

using lesson_test::lesson_driver;

std::vector<COLORREF> client_pixels() {
  const int w = platform_test::client_width(), h = platform_test::client_height();
  std::vector<COLORREF> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = platform_test::client_pixel(x, y);
  return pixels;
}

long long area_of(const std::vector<RECT>& rects) {
  long long area = 0;
  for (const RECT& r : rects) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return area;
}

bool overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside_any(const std::vector<RECT>& rects, int x, int y) {
  for (const RECT& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

// One half of a key event: the rectangles it flushed, checked to hold every
// pixel it changed.
std::vector<RECT> flushed_by(void (*action)(int), int vk) {
  const int w = platform_test::client_width();
  std::vector<COLORREF> before = client_pixels();
  platform_test::take_flushed_rects();
  action(vk);
  settle();
  std::vector<RECT> rects = platform_test::take_flushed_rects();
  std::vector<COLORREF> after = client_pixels();
  long missed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i] && !inside_any(rects, static_cast<int>(i % w), static_cast<int>(i / w)))
      ++missed;
  }
  EXPECT_EQ(missed, 0) << "changed pixels that were never sent to the screen";
  return rects;
}

void key_down(int vk) {
  platform_test::key_down(vk);
}
void key_up(int vk) {
  platform_test::key_up(vk);
}

TEST(flush_area, a_drill_miss_sends_only_the_keys_it_changed) {
  struct size_case {
    int width, height;
  };
  const size_case sizes[] = {{632, 434}, {3840, 2160}};
  for (const size_case& size : sizes) {
    lesson_driver d(1, 1);
    platform_test::resize_client(size.width, size.height);
    settle();
    d.play("S");
    ASSERT_EQ(d.where(), "1:drill 0");
    const long long key_area = static_cast<long long>(key_width) * row_height;
    // A key under the hand on the expected key, whose restore from the
    // snapshot takes part of the hand away, and one on the other hand.
    const bool left = key_of(current_key()).finger <= 4;
    const int near_key = current_key() == (left ? 'D' : 'K') ? (left ? 'S' : 'L') : (left ? 'D' : 'K');
    const int far_key = left ? 'P' : 'Q';
    for (int wrong : {near_key, far_key}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", key " +
                   std::string(1, static_cast<char>(wrong)));
      std::vector<RECT> down = flushed_by(key_down, wrong);
      std::vector<RECT> up = flushed_by(key_up, wrong);
      EXPECT_FALSE(down.empty());
      EXPECT_FALSE(up.empty());
      // The struck key lit, with its legend's margin.
      EXPECT_LE(area_of(down), 3 * key_area);
      // The struck key restored, the expected key coloured again and the
      // hand laid back where the restore took it away: a few keys' worth,
      // not the hand's box or the keyboard.
      EXPECT_LE(area_of(up), 8 * key_area);
      EXPECT_LT(area_of(up), static_cast<long long>(hand_width) * hand_height / 2);
      // The expected key, still lit with the finger on it, is not drawn
      // and sent again.
      const key_info& target = key_of(current_key());
      const int left_x = target.column * quarter_width + keyboard_left,
                top_y = target.row * row_height + keyboard_top;
      const RECT target_rect{left_x, top_y, left_x + key_width, top_y + row_height};
      for (const RECT& r : up) EXPECT_FALSE(overlaps(r, target_rect));
      EXPECT_EQ(d.where(), "1:drill 0");
    }
  }
}

}  // namespace
