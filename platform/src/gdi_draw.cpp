// Drawing on surfaces: colours and modes, rectangles, lines, polygons, block
// transfers and pixel reads. Everything works on the image bits directly,
// exactly and without antialiasing, clipped to the image and the surface's
// clip region.
//
// Sections:
//   1. Colours, modes, pixel reads
//   2. Rectangles and lines
//   3. Polygons
//   4. Block transfers
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "layer.h"

// ---------------------------------------------------------------------------
// 1. Colours, modes, pixel reads
// ---------------------------------------------------------------------------

COLORREF SetTextColor(HDC surface, COLORREF color) {
  if (!is_live_surface(surface)) return 0xFFFFFFFF;
  COLORREF previous = surface->text_color;
  surface->text_color = color & 0xFFFFFF;
  return previous;
}

COLORREF SetBkColor(HDC surface, COLORREF color) {
  if (!is_live_surface(surface)) return 0xFFFFFFFF;
  COLORREF previous = surface->bk_color;
  surface->bk_color = color & 0xFFFFFF;
  return previous;
}

int SetBkMode(HDC surface, int mode) {
  if (!is_live_surface(surface) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = surface->bk_mode;
  surface->bk_mode = mode;
  return previous;
}

// Reading is never clipped: a paint surface still reads the whole image.
COLORREF GetPixel(HDC surface, int x, int y) {
  if (!is_live_surface(surface)) return 0xFFFFFFFF;
  const QImage* image = surface_image(surface);
  if (image == nullptr || x < 0 || y < 0 || x >= image->width() || y >= image->height()) return 0xFFFFFFFF;
  const auto* row = reinterpret_cast<const uint32_t*>(image->constScanLine(y));
  return to_colorref(row[x]);
}

// ---------------------------------------------------------------------------
// 2. Rectangles and lines
// ---------------------------------------------------------------------------

namespace {

uint32_t pen_argb(Surface* surface) {
  return to_argb(surface->pen ? surface->pen->color : 0);
}
uint32_t brush_argb(Surface* surface) {
  return to_argb(surface->brush ? surface->brush->color : 0xFFFFFF);
}

}  // namespace

// Covers left..right-1 x top..bottom-1: the outline with the pen, the
// inside with the brush.
BOOL Rectangle(HDC surface, int left, int top, int right, int bottom) {
  if (!is_live_surface(surface)) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left <= 0 || bottom - top <= 0) return TRUE;
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return TRUE;
  uint32_t pen = pen_argb(surface);
  fill_rect(surface, canvas, QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)),
            brush_argb(surface));
  fill_rect(surface, canvas, QRect(QPoint(left, top), QPoint(right - 1, top)), pen);
  fill_rect(surface, canvas, QRect(QPoint(left, bottom - 1), QPoint(right - 1, bottom - 1)), pen);
  fill_rect(surface, canvas, QRect(QPoint(left, top), QPoint(left, bottom - 1)), pen);
  fill_rect(surface, canvas, QRect(QPoint(right - 1, top), QPoint(right - 1, bottom - 1)), pen);
  return TRUE;
}

DWORD MoveTo(HDC surface, int x, int y) {
  if (!is_live_surface(surface)) return 0;
  POINT previous = surface->position;
  surface->position = POINT{x, y};
  return static_cast<DWORD>(MAKELPARAM(previous.x, previous.y));
}

// Bresenham from the current position; the end point is left out and
// becomes the current position.
BOOL LineTo(HDC surface, int x, int y) {
  if (!is_live_surface(surface)) return FALSE;
  int x0 = surface->position.x, y0 = surface->position.y;
  surface->position = POINT{x, y};
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return TRUE;
  uint32_t pen = pen_argb(surface);
  int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  int step_x = x0 < x ? 1 : -1, step_y = y0 < y ? 1 : -1;
  int error = dx + dy;
  QRect changed;
  while (x0 != x || y0 != y) {
    if (canvas.contains(x0, y0)) {
      canvas.bits[static_cast<ptrdiff_t>(y0) * canvas.stride + x0] = pen;
      changed = changed.isNull() ? QRect(x0, y0, 1, 1) : changed.united(QRect(x0, y0, 1, 1));
    }
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y0 += step_y;
    }
  }
  mark_dirty(surface, changed);
  return TRUE;
}

// ---------------------------------------------------------------------------
// 3. Polygons
// ---------------------------------------------------------------------------

// A pixel belongs to the polygon when its centre lies inside (even-odd);
// the pixels at the edge of that set take the pen and the others the brush.
// A rectilinear polygon therefore covers and outlines exactly what
// Rectangle would for its parts: right and bottom edges fall on the last
// pixel inside.
BOOL Polygon(HDC surface, const POINT* points, int count) {
  if (!is_live_surface(surface) || points == nullptr || count < 2) return FALSE;
  int min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (int i = 1; i < count; ++i) {
    min_x = std::min(min_x, points[i].x);
    max_x = std::max(max_x, points[i].x);
    min_y = std::min(min_y, points[i].y);
    max_y = std::max(max_y, points[i].y);
  }
  int width = max_x - min_x, height = max_y - min_y;
  if (width <= 0 || height <= 0) return TRUE;
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return TRUE;
  // Only the part over the image matters; bound the work by it.
  QRect visible =
      QRect(min_x, min_y, width, height).intersected(QRect(-1, -1, canvas.width + 2, canvas.height + 2));
  if (visible.isEmpty()) return TRUE;

  thread_local std::vector<unsigned char> inside;
  thread_local std::vector<double> crossings;
  int mask_w = visible.width() + 2, mask_h = visible.height() + 2;
  int origin_x = visible.left() - 1, origin_y = visible.top() - 1;
  inside.assign(static_cast<size_t>(mask_w) * mask_h, 0);
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    double centre = y + 0.5;
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      const POINT& b = points[(i + 1) % count];
      if ((a.y <= centre && centre < b.y) || (b.y <= centre && centre < a.y)) {
        crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      int from = static_cast<int>(std::ceil(crossings[k] - 0.5));
      int to = static_cast<int>(std::ceil(crossings[k + 1] - 0.5));  // exclusive
      from = std::max(from, visible.left());
      to = std::min(to, visible.right() + 1);
      for (int x = from; x < to; ++x) inside[static_cast<size_t>(y - origin_y) * mask_w + (x - origin_x)] = 1;
    }
  }

  uint32_t pen = pen_argb(surface), brush = brush_argb(surface);
  QRect changed;
  auto at = [&](int x, int y) {
    return inside[static_cast<size_t>(y - origin_y) * mask_w + (x - origin_x)] != 0;
  };
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    for (int x = visible.left(); x <= visible.right(); ++x) {
      if (!at(x, y) || !canvas.contains(x, y)) continue;
      bool edge = !at(x - 1, y - 1) || !at(x, y - 1) || !at(x + 1, y - 1) || !at(x - 1, y) || !at(x + 1, y) ||
                  !at(x - 1, y + 1) || !at(x, y + 1) || !at(x + 1, y + 1);
      canvas.bits[static_cast<ptrdiff_t>(y) * canvas.stride + x] = edge ? pen : brush;
      changed = changed.isNull() ? QRect(x, y, 1, 1) : changed.united(QRect(x, y, 1, 1));
    }
  }
  mark_dirty(surface, changed);
  return TRUE;
}

// ---------------------------------------------------------------------------
// 4. Block transfers
// ---------------------------------------------------------------------------

namespace {

// The source pixels, copied first when source and target are one image so
// that an overlapping copy reads what was there before. An empty bitmap is
// a source with nothing to give.
struct Source {
  QImage copy;
  const QImage* image = nullptr;
};

bool source_of(Surface* target, Surface* source, Source& out) {
  static const QImage nothing;
  if (!is_live_surface(source)) return false;
  const QImage* image = surface_image(source);
  if (image == nullptr || image->isNull()) {
    out.image = &nothing;
    return true;
  }
  if (surface_image(target) == image) {
    out.copy = image->copy();
    out.image = &out.copy;
  } else {
    out.image = image;
  }
  return true;
}

constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The rows a transfer changed, gathered into bands of consecutive rows and
// marked dirty band by band: an AND over an area mostly unchanged (the hand
// laid again where it already lies) marks only the parts it altered, and two
// changed places side by side on the same rows stay two bands.
class ChangedRows {
 public:
  explicit ChangedRows(Surface* surface) : surface_(surface) {}
  ~ChangedRows() {
    for (int i = 0; i < open_; ++i) mark_dirty(surface_, bands_[i]);
  }
  // Row y changed in [from, to). Rows come in order, top to bottom.
  void row(int y, int from, int to) {
    if (from >= to) return;
    QRect line(from, y, to - from, 1);
    for (int i = 0; i < open_;) {
      QRect& band = bands_[i];
      if (band.bottom() < y - 1) {
        close(i);  // a row without change under it ends a band
        continue;
      }
      if (from <= band.right() + 1 && to >= band.left()) {
        band = band.united(line);
        return;
      }
      ++i;
    }
    if (open_ == MAX_OPEN) close(0);
    bands_[open_++] = line;
  }

 private:
  static constexpr int MAX_OPEN = 4;
  void close(int i) {
    mark_dirty(surface_, bands_[i]);
    bands_[i] = bands_[--open_];
  }
  Surface* surface_;
  std::array<QRect, MAX_OPEN> bands_;
  int open_ = 0;
};

// One row of a plain copy.
void copy_row(uint32_t* to, const uint32_t* from, int n, int x, int y, ChangedRows& changed) {
  std::memcpy(to, from, static_cast<size_t>(n) * 4);
  changed.row(y, x, x + n);
}

// One row of an AND, by blocks: a block where the target has no bit the
// source lacks is left alone unwritten. The images are opaque (alpha 0xFF),
// so the AND of two pixels is opaque too. The changed blocks are reported
// as runs; a long unchanged stretch splits a run in two.
constexpr int AND_BLOCK = 16;
constexpr int AND_GAP = 4 * AND_BLOCK;

void and_row(uint32_t* to, const uint32_t* from, int n, int x, int y, ChangedRows& changed) {
  int run_first = -1, run_end = -1;
  for (int i = 0; i < n; i += AND_BLOCK) {
    int m = std::min(AND_BLOCK, n - i);
    uint32_t lost = 0;
    for (int k = 0; k < m; ++k) lost |= to[i + k] & ~from[i + k];
    if (lost == 0) continue;
    for (int k = 0; k < m; ++k) to[i + k] &= from[i + k];
    if (run_first >= 0 && i - run_end > AND_GAP) {
      changed.row(y, x + run_first, x + run_end);
      run_first = -1;
    }
    if (run_first < 0) run_first = i;
    run_end = i + m;
  }
  if (run_first >= 0) changed.row(y, x + run_first, x + run_end);
}

void transfer_row(uint32_t* to, const uint32_t* from, int n, DWORD rop, int x, int y, ChangedRows& changed) {
  if (rop == SRCCOPY) {
    copy_row(to, from, n, x, y, changed);
  } else {
    and_row(to, from, n, x, y, changed);
  }
}

// The part of a source row that is not white, as [first, end).
void non_white_span(const uint32_t* row, int first, int end, int& out_first, int& out_end) {
  while (first < end && row[first] == WHITE) ++first;
  while (end > first && row[end - 1] == WHITE) --end;
  out_first = first;
  out_end = end;
}

}  // namespace

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  if (!is_live_surface(target) || (rop != SRCCOPY && rop != SRCAND)) return FALSE;
  Source from;
  if (!source_of(target, source, from)) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  Canvas canvas = canvas_of(target);
  if (!canvas.valid()) return TRUE;
  const QImage& image = *from.image;
  // Target pixels whose source pixel exists.
  QRect wanted = QRect(x, y, width, height).intersected(QRect(x - sx, y - sy, image.width(), image.height()));
  canvas.for_each_rect([&](const QRect& clip) {
    QRect r = wanted.intersected(clip);
    if (r.isEmpty()) return;
    ChangedRows changed(target);
    for (int ty = r.top(); ty <= r.bottom(); ++ty) {
      uint32_t* to = canvas.bits + static_cast<ptrdiff_t>(ty) * canvas.stride + r.left();
      const auto* row =
          reinterpret_cast<const uint32_t*>(image.constScanLine(sy + ty - y)) + (sx + r.left() - x);
      int first = 0, end = r.width();
      if (rop == SRCAND) non_white_span(row, 0, r.width(), first, end);
      transfer_row(to + first, row + first, end - first, rop, r.left() + first, ty, changed);
    }
  });
  return TRUE;
}

// Nearest neighbour: target pixel (x + i, y + j) takes source pixel
// (sx + i * sw / width, sy + j * sh / height). At the natural size it is a
// plain transfer.
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
  if (!is_live_surface(target) || (rop != SRCCOPY && rop != SRCAND)) return FALSE;
  if (width == sw && height == sh) return BitBlt(target, x, y, width, height, source, sx, sy, rop);
  Source from;
  if (!source_of(target, source, from)) return FALSE;
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return TRUE;
  Canvas canvas = canvas_of(target);
  if (!canvas.valid()) return TRUE;
  const QImage& image = *from.image;
  thread_local std::vector<int> columns;
  thread_local std::vector<uint32_t> scaled;  // one source row at the target's width
  canvas.for_each_rect([&](const QRect& clip) {
    QRect r = QRect(x, y, width, height).intersected(clip);
    if (r.isEmpty()) return;
    // The source column only grows along a row: the target pixels that have
    // one form a single run [first, end).
    int n = r.width(), first = n, end = 0;
    columns.resize(static_cast<size_t>(n));
    scaled.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      int from_x = sx + static_cast<int>(static_cast<long long>(r.left() + i - x) * sw / width);
      columns[static_cast<size_t>(i)] = from_x;
      if (from_x >= 0 && from_x < image.width()) {
        first = std::min(first, i);
        end = i + 1;
      }
    }
    if (first >= end) return;
    int scaled_from = -1;                  // the source row `scaled` holds
    int row_first = first, row_end = end;  // what of it a transfer uses
    ChangedRows changed(target);
    for (int ty = r.top(); ty <= r.bottom(); ++ty) {
      int from_y = sy + static_cast<int>(static_cast<long long>(ty - y) * sh / height);
      if (from_y < 0 || from_y >= image.height()) continue;
      if (from_y != scaled_from) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(from_y));
        row_first = first;
        row_end = end;
        if (rop == SRCAND) {
          // Only the target columns between the source row's first and last
          // pixel that is not white are scaled and ANDed.
          int src_first, src_end;
          non_white_span(row, columns[static_cast<size_t>(first)], columns[static_cast<size_t>(end - 1)] + 1,
                         src_first, src_end);
          auto from_column = columns.begin() + first, to_column = columns.begin() + end;
          row_first = static_cast<int>(std::lower_bound(from_column, to_column, src_first) - columns.begin());
          row_end = static_cast<int>(std::lower_bound(from_column, to_column, src_end) - columns.begin());
        }
        for (int i = row_first; i < row_end; ++i)
          scaled[static_cast<size_t>(i)] = row[columns[static_cast<size_t>(i)]];
        scaled_from = from_y;
      }
      uint32_t* to = canvas.bits + static_cast<ptrdiff_t>(ty) * canvas.stride + r.left();
      transfer_row(to + row_first, scaled.data() + row_first, row_end - row_first, rop, r.left() + row_first,
                   ty, changed);
    }
  });
  return TRUE;
}
