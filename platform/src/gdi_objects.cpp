// Drawing objects and surfaces: the handle registry, stock objects, brushes,
// bitmaps, regions, selection and deletion, memory surfaces, and the
// surfaces of a window, whose release hands what drawing changed to the
// backend.
//
// Sections:
//   1. Registry and stock objects
//   2. Creating objects
//   3. Surfaces: pool, selection, deletion
//   4. Bitmaps from resource files, object information
//   5. The pixel canvas of a surface
//   6. Surfaces of a window and what their release puts on the screen
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "platform/bands.h"

// ---------------------------------------------------------------------------
// 1. Registry and stock objects
// ---------------------------------------------------------------------------

namespace {

// Every object handed out, so that a stale or foreign handle is refused
// instead of followed.
std::unordered_set<const GdiObject*>& registry() {
  static auto* objects = new std::unordered_set<const GdiObject*>();
  return *objects;
}

std::unordered_set<const Surface*>& surfaces() {
  static auto* live = new std::unordered_set<const Surface*>();
  return *live;
}

std::vector<Surface*>& surface_pool() {
  static auto* pool = new std::vector<Surface*>();
  return *pool;
}

struct StockObjects {
  BrushObject white_brush;
  PenObject black_pen;
  StockObjects() {
    white_brush.stock = true;
    white_brush.color = RGB(255, 255, 255);
    black_pen.stock = true;
    black_pen.color = RGB(0, 0, 0);
    registry().insert(&white_brush);
    registry().insert(&black_pen);
  }
};

StockObjects& stock() {
  static auto* objects = new StockObjects();
  return *objects;
}

void destroy(GdiObject* object) {
  switch (object->kind) {
    case GdiKind::Font:
      delete static_cast<FontObject*>(object);
      break;
    case GdiKind::Brush:
      delete static_cast<BrushObject*>(object);
      break;
    case GdiKind::Pen:
      delete static_cast<PenObject*>(object);
      break;
    case GdiKind::Bitmap:
      delete static_cast<BitmapObject*>(object);
      break;
    case GdiKind::Region:
      delete static_cast<RegionObject*>(object);
      break;
  }
}

}  // namespace

bool is_live(const GdiObject* object) {
  return object != nullptr && registry().count(object) != 0;
}

void register_object(GdiObject* object) {
  registry().insert(object);
}

void free_object(GdiObject* object) {
  if (object == nullptr || object->stock) return;
  registry().erase(object);
  destroy(object);
}

// A surface lets go of an object: a deletion that had to wait happens now.
void release_selection(GdiObject* object) {
  if (object == nullptr) return;
  if (object->selected > 0) --object->selected;
  if (object->selected == 0 && object->delete_pending) free_object(object);
}

GdiObject* stock_object(int which) {
  if (which == WHITE_BRUSH) return &stock().white_brush;
  if (which == BLACK_PEN) return &stock().black_pen;
  return nullptr;
}

void free_all_objects() {
  std::vector<const GdiObject*> all(registry().begin(), registry().end());
  for (const GdiObject* object : all) {
    if (!object->stock) free_object(const_cast<GdiObject*>(object));
  }
}

HGDIOBJ to_gdi(HFONT font) {
  return font;
}
HGDIOBJ to_gdi(HBRUSH brush) {
  return brush;
}
HGDIOBJ to_gdi(HPEN pen) {
  return pen;
}
HGDIOBJ to_gdi(HBITMAP bitmap) {
  return bitmap;
}
HGDIOBJ to_gdi(HRGN region) {
  return region;
}

// ---------------------------------------------------------------------------
// 2. Creating objects
// ---------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new BrushObject();
  brush->color = color & 0xFFFFFF;
  register_object(brush);
  return brush;
}

HGDIOBJ GetStockObject(int which) {
  return stock_object(which);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new RegionObject();
  if (right > left && bottom > top) region->region = QRegion(left, top, right - left, bottom - top);
  register_object(region);
  return region;
}

namespace {

// Larger than any screen; a request beyond it is a failure, not an attempt
// to allocate gigabytes.
constexpr int MAX_BITMAP_SIDE = MAX_OUTSIDE_IMAGE_SIDE;

BitmapObject* new_bitmap(int width, int height) {
  auto* bitmap = new BitmapObject();
  if (width > 0 && height > 0 && !bitmap->set_black(QSize(width, height))) {
    delete bitmap;
    return nullptr;
  }
  register_object(bitmap);
  return bitmap;
}

}  // namespace

QImage& BitmapObject::pixels() {
  if (blank_) {
    blank_ = false;
    fill_pixels(image_, 0xFF000000u);
  }
  if (runs_ != nullptr) {
    image_ = QImage(size_, QImage::Format_RGB32);
    if (!image_.isNull()) {
      for (int y = 0; y < size_.height(); ++y)
        runs_->read(y, 0, size_.width(), reinterpret_cast<uint32_t*>(image_.scanLine(y)));
    }
    runs_.reset();
  }
  return image_;
}

void PixelRuns::read(int y, int x, int n, uint32_t* out) const {
  const std::vector<Run>& row = rows[static_cast<size_t>(y)];
  auto run = std::upper_bound(row.begin(), row.end(), x, [](int at, const Run& r) { return at < r.end; });
  for (int i = 0; i < n && run != row.end(); ++run) {
    const int stop = std::min(run->end - x, n);
    std::fill(out + i, out + stop, run->colour);
    i = stop;
  }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (planes != 1 || bits_per_pixel != 8 || width <= 0 || height <= 0 || bits == nullptr) return nullptr;
  if (width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) return nullptr;
  auto* bitmap = new BitmapObject();
  bitmap->set_pixels(QImage(width, height, QImage::Format_Grayscale8));
  if (bitmap->size().isEmpty()) {
    delete bitmap;
    return nullptr;
  }
  const auto* from = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < height; ++y)
    std::memcpy(bitmap->pixels().scanLine(y), from + static_cast<size_t>(y) * width,
                static_cast<size_t>(width));
  register_object(bitmap);
  return bitmap;
}

// A zero or negative size gives an empty bitmap: valid, drawing nothing.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) return nullptr;
  return new_bitmap(std::max(width, 0), std::max(height, 0));
}

// ---------------------------------------------------------------------------
// 3. Surfaces: pool, selection, deletion
// ---------------------------------------------------------------------------

namespace {

// The displaced object is returned unless selecting the new one let a
// pending deletion free it.
template <typename T>
T* select_typed(T*& slot, T* object) {
  T* previous = slot;
  ++object->selected;
  slot = object;
  if (previous == nullptr) return nullptr;
  release_selection(previous);
  return is_live(previous) ? previous : nullptr;
}

template <typename T>
void hold(T*& slot, T* object) {
  slot = object;
  if (object != nullptr) ++object->selected;
}

}  // namespace

bool is_live_surface(const Surface* surface) {
  return surface != nullptr && surfaces().count(surface) != 0;
}

// Surfaces are reused: getting one per event must not allocate.
Surface* new_surface(Window* window) {
  Surface* surface;
  if (!surface_pool().empty()) {
    surface = surface_pool().back();
    surface_pool().pop_back();
    std::vector<QRect> rects = std::move(surface->clip_rects);
    *surface = Surface();
    surface->clip_rects = std::move(rects);
    surface->clip_rects.clear();
  } else {
    surface = new Surface();
  }
  surface->window = window;
  hold(surface->font, system_font());
  hold(surface->brush, &stock().white_brush);
  hold(surface->pen, &stock().black_pen);
  surfaces().insert(surface);
  return surface;
}

void free_surface(Surface* surface) {
  if (!is_live_surface(surface)) return;
  surfaces().erase(surface);
  release_selection(surface->font);
  release_selection(surface->brush);
  release_selection(surface->pen);
  release_selection(surface->bitmap);
  if (surface->own_bitmap != nullptr) free_object(surface->own_bitmap);
  surface->clip = QRegion();
  surface_pool().push_back(surface);
}

void free_all_surfaces() {
  std::vector<const Surface*> all(surfaces().begin(), surfaces().end());
  for (const Surface* surface : all) free_surface(const_cast<Surface*>(surface));
}

HDC CreateCompatibleDC(HDC) {
  Surface* surface = new_surface(nullptr);
  BitmapObject* one = new_bitmap(1, 1);
  if (one == nullptr) {
    free_surface(surface);
    return nullptr;
  }
  surface->own_bitmap = one;
  surface->bitmap = one;
  ++one->selected;
  return surface;
}

BOOL DeleteDC(HDC surface) {
  if (!is_live_surface(surface) || surface->window != nullptr) return FALSE;
  free_surface(surface);
  return TRUE;
}

int SetMapMode(HDC surface, int mode) {
  if (!is_live_surface(surface)) return 0;
  int previous = surface->map_mode;
  surface->map_mode = mode;
  return previous;
}

int GetMapMode(HDC surface) {
  return is_live_surface(surface) ? surface->map_mode : 0;
}

int GetDeviceCaps(HDC surface, int index) {
  constexpr int INCH = 96;
  if (!is_live_surface(surface) || index != LOGPIXELSY) return 0;
  Window* window = surface->window;
  QWidget* client = window != nullptr && window->alive ? client_widget(window) : nullptr;
  return client != nullptr ? qRound(INCH * client->devicePixelRatio()) : INCH;
}

HFONT SelectObject(HDC surface, HFONT font) {
  if (!is_live_surface(surface) || !is_live(font) || font->kind != GdiKind::Font) return nullptr;
  return select_typed(surface->font, font);
}

HBRUSH SelectObject(HDC surface, HBRUSH brush) {
  if (!is_live_surface(surface) || !is_live(brush) || brush->kind != GdiKind::Brush) return nullptr;
  return select_typed(surface->brush, brush);
}

// Only a memory surface takes a bitmap; it then draws into and reads from it.
HBITMAP SelectObject(HDC surface, HBITMAP bitmap) {
  if (!is_live_surface(surface) || surface->window != nullptr) return nullptr;
  if (!is_live(bitmap) || bitmap->kind != GdiKind::Bitmap) return nullptr;
  return select_typed(surface->bitmap, bitmap);
}

HGDIOBJ SelectObject(HDC surface, HGDIOBJ object) {
  if (!is_live(object)) return nullptr;
  switch (object->kind) {
    case GdiKind::Font:
      return SelectObject(surface, static_cast<HFONT>(object));
    case GdiKind::Brush:
      return SelectObject(surface, static_cast<HBRUSH>(object));
    case GdiKind::Bitmap:
      return SelectObject(surface, static_cast<HBITMAP>(object));
    case GdiKind::Pen:
      if (!is_live_surface(surface)) return nullptr;
      return select_typed(surface->pen, static_cast<PenObject*>(object));
    case GdiKind::Region: {
      // A region selected into a surface becomes its clip region.
      if (!is_live_surface(surface)) return nullptr;
      surface->clipped = true;
      surface->clip = static_cast<RegionObject*>(object)->region;
      return nullptr;
    }
  }
  return nullptr;
}

// An object still selected into a surface is freed when the surface lets go
// of it, so that deleting it never leaves a surface pointing at freed memory.
BOOL DeleteObject(HGDIOBJ object) {
  if (!is_live(object)) return FALSE;
  if (object->stock) return TRUE;
  if (object->selected > 0) {
    object->delete_pending = true;
    return TRUE;
  }
  free_object(object);
  return TRUE;
}

BOOL DeleteObject(HFONT font) {
  return DeleteObject(to_gdi(font));
}
BOOL DeleteObject(HBRUSH brush) {
  return DeleteObject(to_gdi(brush));
}
BOOL DeleteObject(HBITMAP bitmap) {
  return DeleteObject(to_gdi(bitmap));
}
BOOL DeleteObject(HRGN region) {
  return DeleteObject(to_gdi(region));
}

// ---------------------------------------------------------------------------
// 4. Bitmaps from resource files, object information
// ---------------------------------------------------------------------------

// The bitmap resources are BMP files; any depth the reader knows becomes 32
// bits. A missing, truncated or foreign file gives null. The reader is the
// toolkit's own for BMP: asked to detect the format, it would first load
// every image plugin (SVG, JPEG, ...) to ask each of them, which costs the
// start-up several milliseconds.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  std::string path = resource_file(instance, FileResourceKind::Bitmap, name);
  if (path.empty()) return nullptr;
  QImage image = read_outside_image(path, "BMP");
  if (image.isNull()) return nullptr;
  auto* bitmap = new BitmapObject();
  bitmap->set_pixels(image.convertToFormat(QImage::Format_RGB32));
  if (bitmap->size().isEmpty()) {
    delete bitmap;
    return nullptr;
  }
  register_object(bitmap);
  return bitmap;
}

int GetObject(HBITMAP bitmap, int size, void* out) {
  if (!is_live(bitmap) || bitmap->kind != GdiKind::Bitmap) return 0;
  BITMAP info{};
  info.bmType = 0;
  info.bmWidth = bitmap->size().width();
  info.bmHeight = bitmap->size().height();
  info.bmWidthBytes = info.bmWidth * 4;
  info.bmPlanes = 1;
  info.bmBitsPixel = 32;
  info.bmBits = nullptr;
  if (out == nullptr) return static_cast<int>(sizeof info);
  int n = std::min(std::max(size, 0), static_cast<int>(sizeof info));
  std::memcpy(out, &info, static_cast<size_t>(n));
  return n;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  if (!is_live(bitmap) || bitmap->kind != GdiKind::Bitmap || bits == nullptr || size <= 0) return 0;
  const QImage& image = bitmap->pixels();
  auto* out = static_cast<uint32_t*>(bits);
  LONG room = size / 4;
  LONG n = 0;
  for (int y = 0; y < image.height() && n < room; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width() && n < room; ++x) out[n++] = row[x] & 0x00FFFFFFu;
  }
  return n * 4;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  if (!is_live(object)) return 0;
  if (object->kind == GdiKind::Bitmap) return GetObject(static_cast<HBITMAP>(object), size, out);
  if (object->kind == GdiKind::Font) {
    const LOGFONT& logfont = static_cast<FontObject*>(object)->logfont;
    if (out == nullptr) return static_cast<int>(sizeof logfont);
    int n = std::min(std::max(size, 0), static_cast<int>(sizeof logfont));
    std::memcpy(out, &logfont, static_cast<size_t>(n));
    return n;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// 5. The pixel canvas of a surface
// ---------------------------------------------------------------------------

QImage* surface_image(Surface* surface) {
  if (surface->window != nullptr) return &surface->window->image;
  if (surface->bitmap != nullptr && is_live(surface->bitmap)) return &surface->bitmap->pixels();
  return nullptr;
}

bool Canvas::contains(int x, int y) const {
  if (rects == nullptr) return single.contains(x, y);
  for (const QRect& r : *rects) {
    if (r.contains(x, y)) return true;
  }
  return false;
}

// The image is fetched anew for every operation: a resize may have replaced
// the window's image while a surface was held.
Canvas canvas_of(Surface* surface) {
  Canvas canvas;
  QImage* image = surface_image(surface);
  if (image == nullptr || image->isNull()) return canvas;
  canvas.bits = reinterpret_cast<uint32_t*>(image->bits());
  canvas.stride = static_cast<int>(image->bytesPerLine() / 4);
  canvas.width = image->width();
  canvas.height = image->height();
  canvas.single = QRect(0, 0, canvas.width, canvas.height);
  if (surface->clipped) {
    surface->clip_rects.clear();
    for (const QRect& r : surface->clip) {
      QRect inside = r.intersected(canvas.single);
      if (!inside.isEmpty()) surface->clip_rects.push_back(inside);
    }
    canvas.rects = &surface->clip_rects;
  }
  return canvas;
}

BOOL RectVisible(HDC surface, const RECT* rect) {
  if (!is_live_surface(surface) || rect == nullptr) return FALSE;
  QRect asked(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  if (asked.isEmpty()) return FALSE;
  if (surface->clipped) return surface->clip.intersects(asked) ? TRUE : FALSE;
  QImage* image = surface_image(surface);
  return image != nullptr && image->rect().intersects(asked) ? TRUE : FALSE;
}

namespace {

long long area_of(const QRect& r) {
  return static_cast<long long>(r.width()) * r.height();
}

// The area a union of two rectangles covers beyond what they cover.
long long waste_of(const QRect& a, const QRect& b) {
  QRect both = a.intersected(b);
  long long shared = both.isEmpty() ? 0 : area_of(both);
  return area_of(a.united(b)) - area_of(a) - area_of(b) + shared;
}

// Close enough to be one rectangle: what the union adds is small beside
// the two (neighbouring glyphs of a line, a key and its legend).
bool worth_merging(const QRect& a, const QRect& b) {
  return waste_of(a, b) <= (area_of(a) + area_of(b)) / 4 + 256;
}

}  // namespace

void DirtyArea::add(QRect rect) {
  if (rect.isEmpty()) return;
  // A merge makes a larger rectangle that may now be close to others, so
  // the search starts again with it.
  for (;;) {
    int merge = -1;
    for (int i = 0; i < count; ++i) {
      if (rects[i].contains(rect)) return;
      if (rect.contains(rects[i]) || worth_merging(rects[i], rect)) {
        merge = i;
        break;
      }
    }
    if (merge < 0 && count < LIMIT) {
      rects[count++] = rect;
      return;
    }
    if (merge < 0) {
      long long least = -1;
      for (int i = 0; i < count; ++i) {
        long long waste = waste_of(rects[i], rect);
        if (least < 0 || waste < least) {
          least = waste;
          merge = i;
        }
      }
    }
    rect = rect.united(rects[merge]);
    rects[merge] = rects[--count];
  }
}

QRect DirtyArea::bounds() const {
  QRect all;
  for (int i = 0; i < count; ++i) all = all.united(rects[i]);
  return all;
}

// Drawing on a window undoes what its image held of earlier transfers;
// drawing into a bitmap makes it another bitmap for every memo of it.
void mark_dirty(Surface* surface, const QRect& rect) {
  if (rect.isEmpty()) return;
  if (surface->window == nullptr) {
    if (surface->bitmap != nullptr) ++surface->bitmap->version;
    return;
  }
  surface->dirty.add(rect);
  // A subtraction builds a new region: most marks fall where a memo holds
  // nothing any more (a key drawn again), and are only looked at.
  for (TransferMemo& memo : surface->window->memos) {
    if (memo.kind != TransferMemo::Kind::None && memo.target.intersects(rect) && memo.held.intersects(rect))
      memo.held -= rect;
  }
}

namespace {

void fill_rows(uint32_t* bits, int stride, const QRect& r, uint32_t argb) {
  for_each_band(r.height(), static_cast<long long>(r.width()) * r.height(), [&](int first, int end) {
    for (int y = r.top() + first; y < r.top() + end; ++y) {
      uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
      std::fill(row + r.left(), row + r.right() + 1, argb);
    }
  });
}

}  // namespace

void fill_pixels(QImage& image, uint32_t argb) {
  if (image.isNull()) return;
  fill_rows(reinterpret_cast<uint32_t*>(image.bits()), static_cast<int>(image.bytesPerLine() / 4),
            image.rect(), argb);
}

void fill_rect(Surface* surface, const Canvas& canvas, const QRect& rect, uint32_t argb) {
  if (!canvas.valid() || rect.isEmpty()) return;
  canvas.for_each_rect([&](const QRect& clip) {
    QRect r = rect.intersected(clip);
    if (r.isEmpty()) return;
    fill_rows(canvas.bits, canvas.stride, r, argb);
    mark_dirty(surface, r);
  });
}

// ---------------------------------------------------------------------------
// 6. Surfaces of a window and what their release puts on the screen
// ---------------------------------------------------------------------------

HDC GetDC(HWND window) {
  if (!live_window(window)) return nullptr;
  return new_surface(window);
}

void flush_window(Window* window, const DirtyArea& area) {
  for (int i = 0; i < area.count; ++i) backend().flush(window, area.rects[i]);
}

// What drawing changed on the surface goes to the backend, which puts it on
// the screen (the toolkit backend repaints those rectangles of the widget).
int ReleaseDC(HWND, HDC surface) {
  if (!is_live_surface(surface) || surface->window == nullptr) return 0;
  flush_window(surface->window, surface->dirty);
  free_surface(surface);
  return 1;
}

// The invalid region is erased to white, handed out as the clip region of
// the paint surface, and is valid again from here on.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!live_window(window) || paint == nullptr) return nullptr;
  Surface* surface = new_surface(window);
  surface->clipped = true;
  surface->clip = window->invalid.intersected(QRegion(0, 0, window->client_width, window->client_height));
  window->invalid = QRegion();
  Canvas canvas = canvas_of(surface);
  for (const QRect& r : surface->clip) fill_rect(surface, canvas, r, 0xFFFFFFFFu);
  QRect box = surface->clip.boundingRect();
  paint->hdc = surface;
  paint->fErase = FALSE;
  paint->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return surface;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr || !is_live_surface(paint->hdc)) return FALSE;
  return ReleaseDC(paint->hdc->window, paint->hdc) ? TRUE : FALSE;
}
