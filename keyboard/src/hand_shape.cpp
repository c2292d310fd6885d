#include "keyboard/hand_shape.h"

#include <algorithm>
#include <cmath>

namespace {

// A capsule from (bx, by), radius rb, to (tx, ty), radius rt.
double round_cone(const hand_finger& f, double x, double y) {
  double dx = f.tip_x - f.base_x, dy = f.tip_y - f.base_y;
  double h = std::hypot(dx, dy);
  double ux = dx / h, uy = dy / h;
  double vx = -uy, vy = ux;
  double b = (f.base_radius - f.tip_radius) / h;
  double a = std::sqrt(1.0 - b * b);
  double px = x - f.base_x, py = y - f.base_y;
  double lx = std::abs(px * vx + py * vy);
  double ly = px * ux + py * uy;
  double k = -b * lx + a * ly;
  if (k < 0.0) return std::hypot(lx, ly) - f.base_radius;
  if (k > a * h) return std::hypot(lx, ly - h) - f.tip_radius;
  return a * lx + b * ly - f.base_radius;
}

double segment_distance(double x, double y, const hand_point& p, const hand_point& q) {
  double ex = q.x - p.x, ey = q.y - p.y;
  double t = std::clamp(((x - p.x) * ex + (y - p.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
  return std::hypot(x - p.x - t * ex, y - p.y - t * ey);
}

// The convex polygon grown by its rounding.
double rounded_palm(const hand_outline& o, double x, double y) {
  constexpr int n = sizeof o.palm / sizeof o.palm[0];
  double d = 1e30;
  int sign = 0;
  bool inside = true;
  for (int i = 0; i < n; ++i) {
    const hand_point& p = o.palm[i];
    const hand_point& q = o.palm[(i + 1) % n];
    d = std::min(d, segment_distance(x, y, p, q));
    double cross = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    if (cross != 0) {
      int s = cross > 0 ? 1 : -1;
      if (sign == 0) {
        sign = s;
      } else if (s != sign) {
        inside = false;
      }
    }
  }
  return (inside ? -d : d) - o.palm_rounding;
}

double smooth_union(double a, double b, double k) {
  double h = std::max(k - std::abs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k / 4.0;
}

}  // namespace

double hand_distance(const hand_outline& o, double x, double y) {
  double d = rounded_palm(o, x, y);
  for (const hand_finger& f : o.fingers) d = smooth_union(d, round_cone(f, x, y), o.web_rounding);
  // The picture's white rows and columns cut the shape.
  return std::max({d, o.top - y, y - o.bottom, o.left - x, x - o.right});
}

std::vector<uint8_t> hand_coverage(const hand_outline& o, int width, int height, int picture_width,
                                   int picture_height) {
  std::vector<uint8_t> coverage(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  if (width <= 0 || height <= 0) return coverage;
  const double kx = static_cast<double>(picture_width) / width,
               ky = static_cast<double>(picture_height) / height;
  // One pixel of the drawing in the picture's pixels (the mean of the two
  // scales, which differ when the window's shape is not 4:3).
  const double pixel = std::sqrt(kx * ky);
  // Near the outline a pixel is covered by the share of it that lies
  // inside: half at the outline, whole a half pixel in. Further than this
  // from the outline a pixel is wholly in or out; the field grows no faster
  // than the distance (the smooth union only lowers it), so the test errs on
  // the side of looking closer.
  const double pixel_reach = 0.75 * std::hypot(kx, ky);
  auto at_pixel = [&](int i, int j) -> uint8_t {
    double d = hand_distance(o, (i + 0.5) * kx, (j + 0.5) * ky) / pixel;
    double inside = std::clamp(0.5 - d, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(inside * 255));
  };
  constexpr int BLOCK = 8;
  const double block_reach = 0.75 * std::hypot(kx * BLOCK, ky * BLOCK) + pixel_reach;
  for (int bj = 0; bj < height; bj += BLOCK) {
    for (int bi = 0; bi < width; bi += BLOCK) {
      int bw = std::min(BLOCK, width - bi), bh = std::min(BLOCK, height - bj);
      double d = hand_distance(o, (bi + bw / 2.0) * kx, (bj + bh / 2.0) * ky);
      if (d >= block_reach) continue;  // left at 0
      for (int j = bj; j < bj + bh; ++j) {
        uint8_t* row = coverage.data() + static_cast<size_t>(j) * width;
        for (int i = bi; i < bi + bw; ++i) row[i] = d <= -block_reach ? 255 : at_pixel(i, j);
      }
    }
  }
  return coverage;
}
