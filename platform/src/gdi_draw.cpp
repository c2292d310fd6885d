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
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "layer.h"
#include "platform/bands.h"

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
  uint32_t pen = pen_argb(surface), brush = brush_argb(surface);
  // The five parts cover the rectangle, which is marked once: a mark
  // looks through the window's memos, five of them on every lit key.
  const QRect whole(QPoint(left, top), QPoint(right - 1, bottom - 1));
  canvas.for_each_rect([&](const QRect& clip) {
    QRect area = whole.intersected(clip);
    if (area.isEmpty()) return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      uint32_t* row = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride;
      bool edge_row = y == top || y == bottom - 1;
      std::fill(row + area.left(), row + area.right() + 1, edge_row ? pen : brush);
      if (!edge_row && area.left() == left) row[left] = pen;
      if (!edge_row && area.right() == right - 1) row[right - 1] = pen;
    }
    mark_dirty(surface, area);
  });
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
  // Every pixel of the line lies between its ends: a line outside the part
  // being painted (a title's rule under a paint of a few digits) draws none.
  const QRect ends = QRect(QPoint(x0, y0), QPoint(x, y)).normalized();
  if (surface->clipped && !surface->clip.boundingRect().intersects(ends)) return TRUE;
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

  // A pixel inside is an edge when a pixel of the 3 x 3 around it is not:
  // the rows' columns inside in all three rows are found first. The clip's
  // rectangles do not overlap, so each pixel is written once.
  uint32_t pen = pen_argb(surface), brush = brush_argb(surface);
  thread_local std::vector<unsigned char> column_inside;
  column_inside.resize(static_cast<size_t>(mask_w));
  int changed_left = INT_MAX, changed_right = INT_MIN, changed_top = INT_MAX, changed_bottom = INT_MIN;
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const unsigned char* here = &inside[static_cast<size_t>(y - origin_y) * mask_w];
    const unsigned char* above = here - mask_w;
    const unsigned char* below = here + mask_w;
    for (int i = 0; i < mask_w; ++i) column_inside[static_cast<size_t>(i)] = above[i] & here[i] & below[i];
    canvas.for_each_rect([&](const QRect& clip) {
      if (y < clip.top() || y > clip.bottom()) return;
      const int from = std::max(visible.left(), clip.left()), to = std::min(visible.right(), clip.right());
      uint32_t* row = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride;
      for (int x = from; x <= to; ++x) {
        const int i = x - origin_x;
        if (!here[i]) continue;
        const bool edge =
            !(column_inside[static_cast<size_t>(i) - 1] & column_inside[static_cast<size_t>(i)] &
              column_inside[static_cast<size_t>(i) + 1]);
        row[x] = edge ? pen : brush;
        changed_left = std::min(changed_left, x);
        changed_right = std::max(changed_right, x);
        changed_top = std::min(changed_top, y);
        changed_bottom = std::max(changed_bottom, y);
      }
    });
  }
  if (changed_left <= changed_right)
    mark_dirty(surface, QRect(QPoint(changed_left, changed_top), QPoint(changed_right, changed_bottom)));
  return TRUE;
}

// ---------------------------------------------------------------------------
// 4. Block transfers
// ---------------------------------------------------------------------------
//
// Between a window and bitmaps, the transfers a key event repeats are made
// cheap without changing a pixel of what they give:
//  - An AND of a bitmap is kept as the runs of its pixels that are not white
//    (white leaves the target as it is), at the size it is stretched to, so
//    the picture is scaled once for each size rather than on every call.
//  - The window remembers the last transfers it was given (TransferMemo): an
//    AND given again at the same place, or a copy back of a bitmap that was
//    copied from the window, only redoes the pixels drawn over since. An AND
//    of the same picture changes nothing where it already lies; a copy back
//    changes nothing where the window still holds what was copied.
//  - A copy into a window writes, and reports as changed, only the pixels
//    that differ, so that the toolkit repaints no more than changed.
//  - A large bitmap given a whole copy of the window (the keyboard's
//    snapshot) keeps it as runs of one colour where they take less memory
//    (PixelRuns), and gives back a part by reading just those runs.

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
  // A mask gives nothing to a transfer: it serves MaskBlt alone.
  if (image == nullptr || image->isNull() || image->format() != QImage::Format_RGB32) {
    out.image = &nothing;
    return true;
  }
  // (Asked of the surfaces, so that a bitmap target is not made ready to draw
  // into before the transfer chooses how to write it.)
  const bool same = target->window != nullptr ? target->window == source->window
                                              : source->window == nullptr && target->bitmap == source->bitmap;
  if (same) {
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

// One row of a copy: into a window only the span that differs is written
// and marked; into a bitmap the whole row.
void copy_row(uint32_t* to, const uint32_t* from, int n, int x, int y, bool compare, ChangedRows& changed) {
  int first = 0, end = n;
  if (compare) {
    while (first < end && to[first] == from[first]) ++first;
    while (end > first && to[end - 1] == from[end - 1]) --end;
  }
  if (first >= end) return;
  std::memcpy(to + first, from + first, static_cast<size_t>(end - first) * 4);
  changed.row(y, x + first, x + end);
}

// The part of a source row that is not white, as [first, end).
void non_white_span(const uint32_t* row, int first, int end, int& out_first, int& out_end) {
  while (first < end && row[first] == WHITE) ++first;
  while (end > first && row[end - 1] == WHITE) --end;
  out_first = first;
  out_end = end;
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

// ---- The picture of an AND at its size --------------------------------------

// A bitmap's part stretched to a size, as the runs of equal colour that are
// not white, row by row of the target. Target pixel (i, j) takes source
// pixel (sx + i * sw / width, sy + j * sh / height): the nearest neighbour;
// a pixel whose source lies outside the bitmap is left out.
struct Picture {
  uint64_t bitmap = 0, version = 0;
  QRect source;
  QSize size;
  struct Run {
    int x0, x1;  // target columns from the left edge, x1 exclusive
    uint32_t colour;
  };
  std::vector<Run> runs;
  std::vector<int> row_start;  // runs of row j: [row_start[j], row_start[j + 1])
};

void build_picture(Picture& p, const QImage& image) {
  const int width = p.size.width(), height = p.size.height();
  const int sx = p.source.x(), sy = p.source.y(), sw = p.source.width(), sh = p.source.height();
  p.runs.clear();
  p.row_start.assign(static_cast<size_t>(height) + 1, 0);
  std::vector<int> columns(static_cast<size_t>(width));
  for (int i = 0; i < width; ++i)
    columns[static_cast<size_t>(i)] = sx + static_cast<int>(static_cast<long long>(i) * sw / width);
  for (int j = 0; j < height; ++j) {
    p.row_start[static_cast<size_t>(j)] = static_cast<int>(p.runs.size());
    int from_y = sy + static_cast<int>(static_cast<long long>(j) * sh / height);
    if (from_y < 0 || from_y >= image.height()) continue;
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(from_y));
    for (int i = 0; i < width;) {
      int from_x = columns[static_cast<size_t>(i)];
      uint32_t colour = from_x >= 0 && from_x < image.width() ? row[from_x] : WHITE;
      int end = i + 1;
      while (end < width) {
        int next = columns[static_cast<size_t>(end)];
        uint32_t c = next >= 0 && next < image.width() ? row[next] : WHITE;
        if (c != colour) break;
        ++end;
      }
      if (colour != WHITE) p.runs.push_back({i, end, colour});
      i = end;
    }
  }
  p.row_start[static_cast<size_t>(height)] = static_cast<int>(p.runs.size());
}

// The two hands, at one size at a time each: a small cache of pictures.
const Picture& picture_of(BitmapObject* bitmap, const QRect& source, QSize size) {
  static std::array<Picture, 4> cache;
  static int next = 0;
  for (const Picture& p : cache) {
    if (p.bitmap == bitmap->id && p.version == bitmap->version && p.source == source && p.size == size)
      return p;
  }
  Picture& p = cache[static_cast<size_t>(next)];
  next = (next + 1) % static_cast<int>(cache.size());
  p.bitmap = bitmap->id;
  p.version = bitmap->version;
  p.source = source;
  p.size = size;
  build_picture(p, bitmap->pixels());
  return p;
}

// ---- Memos of a window ------------------------------------------------------

// A slot for a new memo: a free one, else the one it replaces: the copy of
// the same bitmap, or the oldest AND. The keyboard snapshot's copy thus
// outlives any number of hands laid in turn.
TransferMemo& new_memo(Window* window, TransferMemo::Kind kind, uint64_t bitmap) {
  TransferMemo* slot = nullptr;
  for (TransferMemo& memo : window->memos) {
    if (memo.kind == TransferMemo::Kind::None) {
      slot = &memo;
      break;
    }
    bool same = kind == TransferMemo::Kind::CopyOut ? memo.kind == kind && memo.bitmap == bitmap
                                                    : memo.kind == TransferMemo::Kind::AndInto;
    if (same && (slot == nullptr || memo.stamp < slot->stamp)) slot = &memo;
  }
  if (slot == nullptr) {
    for (TransferMemo& memo : window->memos) {
      if (slot == nullptr || memo.stamp < slot->stamp) slot = &memo;
    }
  }
  *slot = TransferMemo{};
  slot->kind = kind;
  slot->bitmap = bitmap;
  slot->stamp = ++window->memo_stamp;
  return *slot;
}

// The window's memo of an AND of that bitmap's part (stretched to `target`,
// or a mask's with the brush colour), made afresh when there is none; and
// the part of `area` it still has to do.
TransferMemo& and_memo(Window* window, const BitmapObject* bitmap, const QRect& source, const QRect& target,
                       uint32_t colour, QRegion& todo) {
  for (TransferMemo& memo : window->memos) {
    if (memo.kind == TransferMemo::Kind::AndInto && memo.bitmap == bitmap->id &&
        memo.version == bitmap->version && memo.source == source && memo.target == target &&
        memo.colour == colour) {
      todo -= memo.held;
      return memo;
    }
  }
  TransferMemo& memo = new_memo(window, TransferMemo::Kind::AndInto, bitmap->id);
  memo.version = bitmap->version;
  memo.source = source;
  memo.target = target;
  memo.colour = colour;
  return memo;
}

// The part of `area` the canvas may write.
QRegion writable(const Canvas& canvas, const QRect& area) {
  QRegion region;
  canvas.for_each_rect([&](const QRect& clip) { region += clip.intersected(area); });
  return region;
}

// The bitmap selected into a memory surface, when it has pixels.
BitmapObject* bitmap_of(Surface* surface) {
  if (!is_live_surface(surface) || surface->window != nullptr || surface->bitmap == nullptr) return nullptr;
  if (!is_live(surface->bitmap) || !surface->bitmap->colour()) return nullptr;
  return surface->bitmap;
}

// An AND of the bitmap's part `source`, stretched to `target`, into a window.
void and_into_window(Surface* surface, const QRect& target, BitmapObject* bitmap, const QRect& source) {
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return;
  const Picture& picture = picture_of(bitmap, source, target.size());
  QRegion todo = writable(canvas, target);
  TransferMemo* memo = &and_memo(surface->window, bitmap, source, target, 0, todo);
  for (const QRect& r : todo) {
    ChangedRows changed(surface);
    for (int y = r.top(); y <= r.bottom(); ++y) {
      uint32_t* row = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride;
      int j = y - target.top();
      for (int k = picture.row_start[static_cast<size_t>(j)];
           k < picture.row_start[static_cast<size_t>(j) + 1]; ++k) {
        const Picture::Run& run = picture.runs[static_cast<size_t>(k)];
        int from = std::max(target.left() + run.x0, r.left()),
            to = std::min(target.left() + run.x1, r.right() + 1);
        int first = -1, last = -1;
        for (int x = from; x < to; ++x) {
          uint32_t v = row[x], w = v & run.colour;
          if (w == v) continue;
          row[x] = w;
          if (first < 0) first = x;
          last = x;
        }
        if (first >= 0) changed.row(y, first, last + 1);
      }
    }
  }
  // After the marks of this AND, which took these pixels out of `held`.
  memo->held += todo;
}

// A copy of the bitmap's part at `source` into the window at `target` (the
// same size). Where the window still holds what it gave the bitmap, nothing
// is to do.
void copy_into_window(Surface* surface, const QRect& target, BitmapObject* bitmap, const QRect& source) {
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return;
  // The target pixels whose source pixel exists.
  QRect wanted = target.intersected(QRect(target.left() - source.left(), target.top() - source.top(),
                                          bitmap->size().width(), bitmap->size().height()));
  QRegion todo = writable(canvas, wanted);
  Window* window = surface->window;
  QPoint offset = source.topLeft() - target.topLeft();  // bitmap = window + offset
  TransferMemo* memo = nullptr;
  for (TransferMemo& m : window->memos) {
    if (m.kind == TransferMemo::Kind::CopyOut && m.bitmap == bitmap->id && m.version == bitmap->version &&
        m.source.topLeft() - m.target.topLeft() == offset)
      memo = &m;
  }
  if (memo != nullptr) todo -= memo->held;
  const PixelRuns* runs = bitmap->runs();
  std::vector<uint32_t> read;  // a row of the runs' pixels
  for (const QRect& r : todo) {
    ChangedRows changed(surface);
    if (runs != nullptr) read.resize(static_cast<size_t>(r.width()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
      uint32_t* to = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride + r.left();
      const uint32_t* from = read.data();
      if (runs != nullptr) {
        runs->read(y + offset.y(), r.left() + offset.x(), r.width(), read.data());
      } else {
        from = reinterpret_cast<const uint32_t*>(bitmap->pixels().constScanLine(y + offset.y())) +
               (r.left() + offset.x());
      }
      copy_row(to, from, r.width(), r.left(), y, true, changed);
    }
  }
  if (memo != nullptr) memo->held += todo.intersected(memo->target);
}

// ---- A mask's AND -----------------------------------------------------------

// A mask's part as runs of whole cover and single edge pixels, row by row.
struct MaskPicture {
  uint64_t bitmap = 0, version = 0;
  QRect part;
  struct Span {
    int x0, x1;     // from the left edge, x1 exclusive
    uint8_t cover;  // 255 for a run of whole cover, else one edge pixel
    int edge;       // an edge pixel's number among the picture's edge pixels
  };
  int edges = 0;
  std::vector<Span> spans;
  std::vector<int> row_start;
};

const MaskPicture& mask_picture_of(BitmapObject* mask, const QRect& part) {
  static std::array<MaskPicture, 2> cache;
  static int next = 0;
  for (const MaskPicture& p : cache) {
    if (p.bitmap == mask->id && p.version == mask->version && p.part == part) return p;
  }
  MaskPicture& p = cache[static_cast<size_t>(next)];
  next = (next + 1) % static_cast<int>(cache.size());
  p.bitmap = mask->id;
  p.version = mask->version;
  p.part = part;
  p.spans.clear();
  p.edges = 0;
  p.row_start.assign(static_cast<size_t>(part.height()) + 1, 0);
  const int mask_width = mask->size().width(), mask_height = mask->size().height();
  const int width = part.width(), left = part.left();
  for (int j = 0; j < part.height(); ++j) {
    p.row_start[static_cast<size_t>(j)] = static_cast<int>(p.spans.size());
    int y = part.top() + j;
    if (y < 0 || y >= mask_height) continue;
    const uint8_t* row = mask->pixels().constScanLine(y);
    for (int i = 0; i < width;) {
      int x = left + i;
      uint8_t c = x >= 0 && x < mask_width ? row[x] : 0;
      if (c == 0) {
        ++i;
        continue;
      }
      if (c < 255) {
        p.spans.push_back({i, i + 1, c, p.edges++});
        ++i;
        continue;
      }
      int end = i + 1;
      while (end < width && left + end < mask_width && row[left + end] == 255) ++end;
      p.spans.push_back({i, end, 255, -1});
      i = end;
    }
  }
  p.row_start[static_cast<size_t>(part.height())] = static_cast<int>(p.spans.size());
  return p;
}

// The pixel mixed `c` parts of 255 of the way from itself to its AND with
// the colour.
uint32_t masked_and(uint32_t v, uint32_t colour, unsigned c) {
  uint32_t a = v & colour;
  if (c == 255) return a;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned from = (v >> shift) & 0xFF, to = (a >> shift) & 0xFF;
    out |= ((from * (255 - c) + to * c + 127) / 255) << shift;
  }
  return out;
}

void mask_into_window(Surface* surface, const QRect& target, BitmapObject* mask, const QPoint& at,
                      uint32_t colour) {
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return;
  const QRect part(at, target.size());
  const MaskPicture& picture = mask_picture_of(mask, part);
  QRegion todo = writable(canvas, target);
  TransferMemo* memo = &and_memo(surface->window, mask, part, target, colour, todo);
  // 0 is no pixel's value (every pixel is opaque): an edge not yet laid.
  memo->edges.resize(static_cast<size_t>(picture.edges), 0);
  for (const QRect& r : todo) {
    ChangedRows changed(surface);
    for (int y = r.top(); y <= r.bottom(); ++y) {
      uint32_t* row = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride;
      int j = y - target.top();
      int first = -1, last = -1;
      for (int k = picture.row_start[static_cast<size_t>(j)];
           k < picture.row_start[static_cast<size_t>(j) + 1]; ++k) {
        const MaskPicture::Span& span = picture.spans[static_cast<size_t>(k)];
        int from = std::max(target.left() + span.x0, r.left()),
            to = std::min(target.left() + span.x1, r.right() + 1);
        for (int x = from; x < to; ++x) {
          uint32_t v = row[x];
          if (span.cover < 255) {
            uint32_t& known = memo->edges[static_cast<size_t>(span.edge)];
            if (known == v) continue;  // it lies there already
            uint32_t w = masked_and(v, colour, span.cover);
            known = w;
            if (w == v) continue;
            row[x] = w;
          } else {
            uint32_t w = v & colour;
            if (w == v) continue;
            row[x] = w;
          }
          if (first < 0) first = x;
          last = std::max(last, x);
        }
      }
      if (first >= 0) changed.row(y, first, last + 1);
    }
  }
  memo->held += todo;
}

// A copy into a bitmap writes whole rows, and the keyboard's snapshot at
// 4K is some twenty megabytes of them: copied in bands.
void copy_rows_into_bitmap(Surface* target, const Canvas& canvas, const QRect& r, const QImage& image, int dx,
                           int dy) {
  const size_t bytes = static_cast<size_t>(r.width()) * 4;
  for_each_band(r.height(), static_cast<long long>(r.width()) * r.height(), [&](int first, int end) {
    for (int ty = r.top() + first; ty < r.top() + end; ++ty) {
      std::memcpy(canvas.bits + static_cast<ptrdiff_t>(ty) * canvas.stride + r.left(),
                  reinterpret_cast<const uint32_t*>(image.constScanLine(ty + dy)) + (r.left() + dx), bytes);
    }
  });
  mark_dirty(target, r);
}

// A copy of the window's `part` as the whole of a bitmap of its size, kept
// as runs when the bitmap is large (a small one costs little memory, and
// its pixels are copied faster than runs are found) and the runs take at
// most half the memory of its pixels. False when it is not kept so.
constexpr long long RUNS_FROM_PIXELS = 1 << 20;  // 4 MiB of pixels: a snapshot at 1920 x 1080
constexpr size_t RUNS_PER_PIXEL_AT_MOST = 4;     // a run takes the memory of two pixels

// Where the run of `colour` from x ends in a row of `width` pixels; eight
// pixels are compared at a time, which the compiler does in a few vector
// instructions.
int run_end(const uint32_t* row, int x, int width, uint32_t colour) {
  constexpr int BLOCK = 8;
  while (x + BLOCK <= width) {
    uint32_t differs = 0;
    for (int k = 0; k < BLOCK; ++k) differs |= row[x + k] ^ colour;
    if (differs != 0) break;
    x += BLOCK;
  }
  while (x < width && row[x] == colour) ++x;
  return x;
}

bool copy_as_runs(BitmapObject* bitmap, const QImage& image, const QRect& part) {
  const long long pixels = static_cast<long long>(part.width()) * part.height();
  if (pixels < RUNS_FROM_PIXELS) return false;
  // The runs it holds from the last copy are written over: their rows keep
  // their memory, and a snapshot taken again at the same size allocates
  // nothing.
  std::unique_ptr<PixelRuns> runs = bitmap->take_runs();
  if (runs == nullptr) runs = std::make_unique<PixelRuns>();
  runs->rows.resize(static_cast<size_t>(part.height()));
  for_each_band(part.height(), pixels, [&](int first, int end) {
    std::vector<PixelRuns::Run> found;  // a row's, before they are kept at their number
    for (int y = first; y < end; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(part.top() + y)) + part.left();
      found.clear();
      for (int x = 0; x < part.width();) {
        const int next = run_end(row, x + 1, part.width(), row[x]);
        found.push_back(PixelRuns::Run{row[x], next});
        x = next;
      }
      runs->rows[static_cast<size_t>(y)].assign(found.begin(), found.end());
    }
  });
  size_t count = 0;
  for (const auto& row : runs->rows) count += row.size();
  if (count > static_cast<size_t>(pixels) / RUNS_PER_PIXEL_AT_MOST) {
    // As pixels, which the copy then writes whole.
    bitmap->set_black(bitmap->size());
    return false;
  }
  bitmap->set_runs(std::move(runs));
  return true;
}

// The plain transfer, for every other pairing.
void transfer(Surface* target, int x, int y, int width, int height, const QImage& image, int sx, int sy,
              DWORD rop) {
  Canvas canvas = canvas_of(target);
  if (!canvas.valid()) return;
  const bool compare = target->window != nullptr;
  // Target pixels whose source pixel exists.
  QRect wanted = QRect(x, y, width, height).intersected(QRect(x - sx, y - sy, image.width(), image.height()));
  canvas.for_each_rect([&](const QRect& clip) {
    QRect r = wanted.intersected(clip);
    if (r.isEmpty()) return;
    if (rop == SRCCOPY && !compare) {
      copy_rows_into_bitmap(target, canvas, r, image, sx - x, sy - y);
      return;
    }
    ChangedRows changed(target);
    for (int ty = r.top(); ty <= r.bottom(); ++ty) {
      uint32_t* to = canvas.bits + static_cast<ptrdiff_t>(ty) * canvas.stride + r.left();
      const auto* row =
          reinterpret_cast<const uint32_t*>(image.constScanLine(sy + ty - y)) + (sx + r.left() - x);
      if (rop == SRCCOPY) {
        copy_row(to, row, r.width(), r.left(), ty, compare, changed);
      } else {
        int first = 0, end = r.width();
        non_white_span(row, 0, r.width(), first, end);
        and_row(to + first, row + first, end - first, r.left() + first, ty, changed);
      }
    }
  });
}

}  // namespace

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  if (!is_live_surface(target) || (rop != SRCCOPY && rop != SRCAND)) return FALSE;
  // (A bitmap given to a window is read where it is needed, not all of it.)
  BitmapObject* given = target->window != nullptr ? bitmap_of(source) : nullptr;
  Source from;
  if (given == nullptr && !source_of(target, source, from)) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  if (given != nullptr) {
    const QRect to(x, y, width, height), part(sx, sy, width, height);
    if (rop == SRCAND) {
      and_into_window(target, to, given, part);
    } else {
      copy_into_window(target, to, given, part);
    }
    return TRUE;
  }
  BitmapObject* copy = bitmap_of(target);
  const bool window_into_bitmap =
      rop == SRCCOPY && copy != nullptr && is_live_surface(source) && source->window != nullptr;
  // The whole of an unclipped bitmap from inside the window.
  const QRect whole(sx - x, sy - y, copy != nullptr ? copy->size().width() : 0,
                    copy != nullptr ? copy->size().height() : 0);
  if (window_into_bitmap && !target->clipped && !whole.isEmpty() &&
      QRect(x, y, width, height).contains(QRect(QPoint(0, 0), whole.size())) &&
      from.image->rect().contains(whole) && copy_as_runs(copy, *from.image, whole)) {
    ++copy->version;
  } else {
    transfer(target, x, y, width, height, *from.image, sx, sy, rop);
  }
  // A copy of a window into a bitmap: the window now holds, over the part
  // copied, what the bitmap holds, until something draws there.
  if (window_into_bitmap) {
    Window* window = source->window;
    QRect part = QRect(sx, sy, width, height)
                     .intersected(QRect(0, 0, window->image.width(), window->image.height()))
                     .intersected(QRect(sx - x, sy - y, copy->size().width(), copy->size().height()));
    if (!part.isEmpty()) {
      TransferMemo& memo = new_memo(window, TransferMemo::Kind::CopyOut, copy->id);
      memo.version = copy->version;
      memo.source = part.translated(x - sx, y - sy);
      memo.target = part;
      memo.held = QRegion(part);
    }
  }
  return TRUE;
}

BOOL MaskBlt(HDC target, int x, int y, int width, int height, HDC, int, int, HBITMAP mask, int mx, int my,
             DWORD rop) {
  if (!is_live_surface(target) || rop != MAKEROP4(PATAND, DSTCOPY)) return FALSE;
  if (!is_live(mask) || mask->kind != GdiKind::Bitmap || mask->pixels().format() != QImage::Format_Grayscale8)
    return FALSE;
  if (width <= 0 || height <= 0 || target->window == nullptr) return TRUE;
  uint32_t colour = to_argb(target->brush != nullptr ? target->brush->color : 0xFFFFFF);
  mask_into_window(target, QRect(x, y, width, height), mask, QPoint(mx, my), colour);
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
  BitmapObject* bitmap = bitmap_of(source);
  if (rop == SRCAND && target->window != nullptr && bitmap != nullptr) {
    and_into_window(target, QRect(x, y, width, height), bitmap, QRect(sx, sy, sw, sh));
    return TRUE;
  }
  Canvas canvas = canvas_of(target);
  if (!canvas.valid()) return TRUE;
  const QImage& image = *from.image;
  thread_local std::vector<int> columns;
  thread_local std::vector<uint32_t> scaled;  // one source row at the target's width
  canvas.for_each_rect([&](const QRect& clip) {
    QRect r = QRect(x, y, width, height).intersected(clip);
    if (r.isEmpty()) return;
    int n = r.width();
    columns.resize(static_cast<size_t>(n));
    scaled.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      columns[static_cast<size_t>(i)] =
          sx + static_cast<int>(static_cast<long long>(r.left() + i - x) * sw / width);
    ChangedRows changed(target);
    for (int ty = r.top(); ty <= r.bottom(); ++ty) {
      int from_y = sy + static_cast<int>(static_cast<long long>(ty - y) * sh / height);
      if (from_y < 0 || from_y >= image.height()) continue;
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(from_y));
      uint32_t* to = canvas.bits + static_cast<ptrdiff_t>(ty) * canvas.stride + r.left();
      int first = -1, last = -1;
      for (int i = 0; i < n; ++i) {
        int from_x = columns[static_cast<size_t>(i)];
        if (from_x < 0 || from_x >= image.width()) continue;
        uint32_t v = rop == SRCCOPY ? row[from_x] : (to[i] & row[from_x]);
        if (v == to[i]) continue;
        to[i] = v;
        if (first < 0) first = i;
        last = i;
      }
      if (first >= 0) changed.row(ty, r.left() + first, r.left() + last + 1);
    }
  });
  return TRUE;
}
