#include "keyboard/hand_shape.h"

#include <algorithm>
#include <cmath>

#include "platform/bands.h"

namespace {

// The outline with what each of its parts needs at every point worked out
// once: a hand at 4K measures some tens of thousands of points.
struct prepared_finger {
  const hand_finger* f;
  double h, ux, uy, vx, vy, b, a;
};

struct prepared_edge {
  const hand_point* p;
  double ex, ey, length2;
};

constexpr int PALM_CORNERS = sizeof hand_outline::palm / sizeof hand_outline::palm[0];

struct prepared_outline {
  const hand_outline& o;
  prepared_finger fingers[5];
  prepared_edge edges[PALM_CORNERS];
  // The arm: a band as wide as the bottom of the palm, from inside the palm
  // downwards without end, in place of the cut at the picture's bottom.
  bool arm;
  double arm_left, arm_right, arm_top;
  prepared_outline(const hand_outline& outline, bool with_arm) : o(outline), arm(with_arm) {
    for (int i = 0; i < 5; ++i) {
      const hand_finger& f = o.fingers[i];
      double dx = f.tip_x - f.base_x, dy = f.tip_y - f.base_y;
      double h = std::hypot(dx, dy);
      double ux = dx / h, uy = dy / h;
      double b = (f.base_radius - f.tip_radius) / h;
      fingers[i] = {&f, h, ux, uy, -uy, ux, b, std::sqrt(1.0 - b * b)};
    }
    for (int i = 0; i < PALM_CORNERS; ++i) {
      const hand_point& p = o.palm[i];
      const hand_point& q = o.palm[(i + 1) % PALM_CORNERS];
      double ex = q.x - p.x, ey = q.y - p.y;
      edges[i] = {&p, ex, ey, ex * ex + ey * ey};
    }
    // The two lowest corners of the palm are the wrist's.
    const hand_point* low[2] = {&o.palm[0], &o.palm[1]};
    if (low[1]->y > low[0]->y) std::swap(low[0], low[1]);
    for (int i = 2; i < PALM_CORNERS; ++i) {
      const hand_point* p = &o.palm[i];
      if (p->y > low[0]->y) {
        low[1] = low[0];
        low[0] = p;
      } else if (p->y > low[1]->y) {
        low[1] = p;
      }
    }
    arm_left = std::min(low[0]->x, low[1]->x) - o.palm_rounding;
    arm_right = std::max(low[0]->x, low[1]->x) + o.palm_rounding;
    arm_top = std::min(low[0]->y, low[1]->y) - 2 * o.palm_rounding;
  }
};

// A capsule from (bx, by), radius rb, to (tx, ty), radius rt.
double round_cone(const prepared_finger& c, double x, double y) {
  const hand_finger& f = *c.f;
  double px = x - f.base_x, py = y - f.base_y;
  double lx = std::abs(px * c.vx + py * c.vy);
  double ly = px * c.ux + py * c.uy;
  double k = -c.b * lx + c.a * ly;
  if (k < 0.0) return std::hypot(lx, ly) - f.base_radius;
  if (k > c.a * c.h) return std::hypot(lx, ly - c.h) - f.tip_radius;
  return c.a * lx + c.b * ly - f.base_radius;
}

// The convex polygon grown by its rounding. The nearest edge is found by
// the squares of the distances, and only its distance is taken.
double rounded_palm(const prepared_outline& s, double x, double y) {
  double nearest = 1e300, nx = 0, ny = 0;
  int sign = 0;
  bool inside = true;
  for (const prepared_edge& e : s.edges) {
    const hand_point& p = *e.p;
    double t = std::clamp(((x - p.x) * e.ex + (y - p.y) * e.ey) / e.length2, 0.0, 1.0);
    double ox = x - p.x - t * e.ex, oy = y - p.y - t * e.ey;
    double square = ox * ox + oy * oy;
    if (square < nearest) {
      nearest = square;
      nx = ox;
      ny = oy;
    }
    double cross = e.ex * (y - p.y) - e.ey * (x - p.x);
    if (cross != 0) {
      int side = cross > 0 ? 1 : -1;
      if (sign == 0) {
        sign = side;
      } else if (side != sign) {
        inside = false;
      }
    }
  }
  double d = std::hypot(nx, ny);
  return (inside ? -d : d) - s.o.palm_rounding;
}

double smooth_union(double a, double b, double k) {
  double h = std::max(k - std::abs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k / 4.0;
}

double distance(const prepared_outline& s, double x, double y) {
  const hand_outline& o = s.o;
  double d = rounded_palm(s, x, y);
  for (const prepared_finger& f : s.fingers) d = smooth_union(d, round_cone(f, x, y), o.web_rounding);
  if (s.arm) {
    d = smooth_union(d, std::max({s.arm_left - x, x - s.arm_right, s.arm_top - y}), o.web_rounding);
    return std::max({d, o.top - y, o.left - x, x - o.right});
  }
  // The picture's white rows and columns cut the shape.
  return std::max({d, o.top - y, y - o.bottom, o.left - x, x - o.right});
}

}  // namespace

double hand_distance(const hand_outline& o, double x, double y) {
  return distance(prepared_outline(o, false), x, y);
}

std::vector<uint8_t> hand_coverage(const hand_outline& o, int width, int height, int picture_width,
                                   int picture_height, int arm_rows) {
  const int rows = height + std::max(arm_rows, 0);
  std::vector<uint8_t> coverage(static_cast<size_t>(std::max(width, 0)) * std::max(rows, 0), 0);
  if (width <= 0 || height <= 0) return coverage;
  const double kx = static_cast<double>(picture_width) / width,
               ky = static_cast<double>(picture_height) / height;
  // One pixel of the drawing in the picture's pixels (the mean of the two
  // scales, which differ when the window's shape is not 4:3).
  const double pixel = std::sqrt(kx * ky);
  // Near the outline a pixel is covered by the share of it that lies
  // inside: half at the outline, whole a half pixel in. Further than this
  // from the outline a pixel is wholly in or out. The field grows no faster
  // than the distance (each part is a distance, and the smooth union and
  // the cuts mix them with weights that sum to one), and the margin of a
  // hundredth of a pixel is far more than rounding can take.
  const double pixel_reach = 0.51 * pixel;
  const prepared_outline shape(o, arm_rows > 0);
  auto at_pixel = [&](int i, int j) -> uint8_t {
    double d = distance(shape, (i + 0.5) * kx, (j + 0.5) * ky) / pixel;
    double inside = std::clamp(0.5 - d, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(inside * 255));
  };
  auto fill = [&](int bi, int bj, int bw, int bh, uint8_t value) {
    for (int j = bj; j < bj + bh; ++j) {
      uint8_t* row = coverage.data() + static_cast<size_t>(j) * width;
      std::fill(row + bi, row + bi + bw, value);
    }
  };
  // A block wholly in or out is filled at once; one the outline may cross
  // is split in four until its pixels are looked at one by one. Only the
  // pixels along the outline are measured: at 4K a hand has a million
  // pixels and some tens of thousands near its edge.
  auto cover = [&](auto& self, int bi, int bj, int bw, int bh) -> void {
    if (bw <= 2 && bh <= 2) {
      for (int j = bj; j < bj + bh; ++j) {
        for (int i = bi; i < bi + bw; ++i) coverage[static_cast<size_t>(j) * width + i] = at_pixel(i, j);
      }
      return;
    }
    // The block's centre lies amid its pixels' centres, half the block's
    // diagonal between the outer ones from it.
    const double d = distance(shape, (bi + bw / 2.0) * kx, (bj + bh / 2.0) * ky);
    const double reach = 0.5 * std::hypot(kx * (bw - 1), ky * (bh - 1)) + pixel_reach;
    if (d >= reach) return;  // left at 0
    if (d <= -reach) {
      fill(bi, bj, bw, bh, 255);
      return;
    }
    const int left = (bw + 1) / 2, top = (bh + 1) / 2;
    self(self, bi, bj, left, top);
    if (bw > left) self(self, bi + left, bj, bw - left, top);
    if (bh > top) self(self, bi, bj + top, left, bh - top);
    if (bw > left && bh > top) self(self, bi + left, bj + top, bw - left, bh - top);
  };
  // The rows of blocks are shared among a few threads: each block writes
  // only its own pixels. Measuring a pixel costs about as much as copying
  // a few hundred; over the whole hand that comes to some 16 pixels copied
  // for each of its pixels, at every size from the window's 1920 x 1080 up.
  constexpr int BLOCK = 32;
  constexpr long long MEASURE_COST = 16;  // per pixel of the hand, in pixels copied
  const int block_rows = (rows + BLOCK - 1) / BLOCK;
  for_each_band(block_rows, MEASURE_COST * width * rows, [&](int first, int end) {
    for (int bj = first * BLOCK; bj < std::min(end * BLOCK, rows); bj += BLOCK) {
      for (int bi = 0; bi < width; bi += BLOCK)
        cover(cover, bi, bj, std::min(BLOCK, width - bi), std::min(BLOCK, rows - bj));
    }
  });
  return coverage;
}
