/*
 * Fits window rectangles into an area, using only the numbers passed in. open_place widens an
 * inner rectangle by its borders, places the outer one where it was kept, else beside the main
 * window, else at the area's corner, and takes the borders off again.
 */
#include "platform/placement.h"

#include <algorithm>

namespace {

int fit(int start, int size, int area_start, int area_size) {
  // The area's start wins: a size larger than the area overhangs its far end.
  return std::max(area_start, std::min(start, area_start + area_size - size));
}

}  // namespace

window_place place_kept(const window_place& kept, const window_place& area, int min_width, int min_height) {
  window_place p = kept;
  // The minimum beats the area, so the result can be wider than the area.
  p.width = std::max(min_width, std::min(p.width, area.width));
  p.height = std::max(min_height, std::min(p.height, area.height));
  p.x = fit(p.x, p.width, area.x, area.width);
  p.y = fit(p.y, p.height, area.y, area.height);
  return p;
}

window_place open_place(const window_place& kept, const window_place& main, int width, int height,
                        const window_place& area, const window_borders& b, int min_width, int min_height) {
  const int across = b.left + b.right, down = b.top + b.bottom;
  const int least_width = min_width + across, least_height = min_height + down;
  window_place outer;
  if (kept.width > 0) {
    outer = place_kept({kept.x - b.left, kept.y - b.top, kept.width + across, kept.height + down}, area,
                       least_width, least_height);
  } else if (main.width > 0) {
    outer = place_beside(main, width + across, height + down, area, least_width, least_height);
  } else {
    outer = place_kept({area.x, area.y, width + across, height + down}, area, least_width, least_height);
  }
  return {outer.x + b.left, outer.y + b.top, outer.width - across, outer.height - down};
}

window_place place_beside(const window_place& other, int width, int height, const window_place& area,
                          int min_width, int min_height) {
  window_place p{other.x + other.width, other.y, width, height};
  // Only the size and y last; x is chosen again below.
  p = place_kept(p, area, min_width, min_height);
  // In an area from 0 to 1920, with other at 1000 and 600 wide, a width of 400 would end at 2000,
  // so x becomes 600.
  const int right_of = other.x + other.width, left_of = other.x - p.width;
  if (right_of + p.width <= area.x + area.width) {
    p.x = right_of;
  } else if (left_of >= area.x) {
    p.x = left_of;
  } else {
    p.x = std::max(area.x, area.x + area.width - p.width);
  }
  return p;
}
