// Windows: the top-level widget with its menu bar and its client widget over
// a persistent image, window classes, the client image and invalidation.
//
// Sections:
//   1. The widgets
//   2. Classes and windows
//   3. The client image, its repaint, invalidation
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend.h"
#include "platform/bands.h"
#include "platform/sjis.h"
#include "status_line.h"

// ---------------------------------------------------------------------------
// 1. The widgets
// ---------------------------------------------------------------------------

// Device pixels of the client widget from its logical ones and back. A
// logical size becomes the device size the toolkit gives the window's
// backing store (rounded); a device rectangle becomes the logical one that
// covers it.
QSize logical_to_device(const QWidget* widget, QSize size) {
  qreal ratio = widget->devicePixelRatio();
  return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

QRect device_to_logical(const QWidget* widget, const QRect& rect) {
  qreal ratio = widget->devicePixelRatio();
  if (ratio == 1.0 || rect.isEmpty()) return rect;
  int left = static_cast<int>(std::floor(rect.left() / ratio));
  int top = static_cast<int>(std::floor(rect.top() / ratio));
  int right = static_cast<int>(std::ceil((rect.right() + 1) / ratio));
  int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) / ratio));
  return QRect(left, top, right - left, bottom - top);
}

namespace {

// The client image is the window's back buffer: all drawing goes to it. A
// window far bigger than any screen (32767 x 32767 is 4 GiB at 32 bits a
// pixel, and as much again while the old image is copied in, and as much
// again in the toolkit's own buffer of the window) gets none, and the user
// is told once.
constexpr qint64 MAX_CLIENT_PIXELS = qint64{1} << 26;  // 8192 x 8192, twice an 8K screen
const char* const TOO_LARGE_CAUSE = "window: too large for a back buffer";
const char* const TOO_LARGE_TEXT =
    SJ("ウィンドウが大きすぎて表示できません。\n"
       "表示できるのは、縦横それぞれ 8192 ドットほどまでです。");

bool too_large(QSize device) {
  return qint64{device.width()} * device.height() > MAX_CLIENT_PIXELS;
}

}  // namespace

// The client area. It only shows the window's image; drawing happens on the
// image through surfaces. Its keys, every one of them (Tab included), go to
// the key input (keys.cpp) before the widget sees them, and it never talks
// to an input method, so that an active one cannot swallow or compose the
// drill's keys.
class ClientWidget : public QWidget {
 public:
  explicit ClientWidget(Window* window) : window_(window) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    take_keys_of(this);
  }

  // The program sees the client area in device pixels, so that it draws
  // as finely as the screen shows. The scripted backend gives the sizes of
  // the test instead, unless the test showed the window (show_window).
  void deliver_widget_size() {
    if (!window_->alive || !backend().follows_widget(window_)) return;
    QSize device = logical_to_device(this, size());
    if (!too_large(device)) {
      shrunk_ = false;
    } else if (shrink_to_fit(device)) {
      return;  // the size that fits comes next
    }
    if (device.width() == window_->client_width && device.height() == window_->client_height) return;
    deliver_size(window_, device.width(), device.height());
    if (settle_layout()) return;
    paint_before_the_toolkit();
  }

  // After the main window's own resize, whose layout gave this widget its
  // size before the window itself heard of it.
  void window_resized() {
    window_size_ = window()->size();
    if (!size_waits_) return;
    size_waits_ = false;
    deliver_widget_size();
  }

  // Runs the toolkit's events, input left waiting, until the client area
  // has been painted and put on the screen, or for at most `limit_ms` (a
  // window manager may keep a window hidden).
  void wait_until_on_screen(int limit_ms) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limit_ms);
    on_screen_ = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    on_screen_ = nullptr;
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ScreenChangeInternal) deliver_widget_size();
    return QWidget::event(event);
  }

  // The image is at device pixels, put 1:1 onto the device pixels of the
  // screen, never scaled: its rows copied straight into the backing store
  // where that is an image of the same pixels (copy_to_backing_store), else
  // drawn by the painter as a view of it that says so. The painter draws it
  // one rectangle of the region at a time: clipped to a single rectangle
  // the toolkit copies the rows straight across, where a clip of several
  // rectangles sends every row through its span machinery and wakes its
  // thread pool for a key's few hundred rows.
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QImage& image = window_->image;
    QRect shown = device_to_logical(this, image.rect());
    QRegion wanted = event->region().intersected(shown);
    if (!image.isNull() && !copy_to_backing_store(painter, wanted)) {
      QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
      view.setDevicePixelRatio(devicePixelRatio());
      for (const QRect& r : wanted) {
        painter.setClipRect(r);
        painter.drawImage(QPointF(0, 0), view);
      }
    }
    painter.setClipping(false);
    for (const QRect& r : event->region().subtracted(QRegion(shown))) painter.fillRect(r, Qt::white);
    // The toolkit puts what was painted on the screen right after this.
    if (on_screen_ != nullptr) QMetaObject::invokeMethod(on_screen_, &QEventLoop::quit, Qt::QueuedConnection);
  }

  // A size that comes with a resize of the main window waits for the end of
  // that resize, when the layout can be settled (settle_layout); any other
  // is the program's at once. The queued call is for a main window that
  // never hears of its resize.
  void resizeEvent(QResizeEvent*) override {
    if (window()->size() == window_size_) {
      deliver_widget_size();
      return;
    }
    size_waits_ = true;
    QMetaObject::invokeMethod(
        this, [this] { window_resized(); }, Qt::QueuedConnection);
  }

  // A move to a screen of another pixel ratio keeps the logical size but
  // changes the device size.
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal) deliver_widget_size();
  }

  // Keys let go while another window had the focus never come back here.
  void focusOutEvent(QFocusEvent*) override { release_held_keys(); }

 private:
  // A window made far too big for a back buffer is made smaller at once,
  // before the toolkit paints it at that size, and the user is told. Once
  // for each growth past the limit: a window manager that insists keeps its
  // size, which then shows white.
  bool shrink_to_fit(QSize device) {
    if (shrunk_) return false;
    shrunk_ = true;
    report_once(TOO_LARGE_CAUSE, TOO_LARGE_TEXT);
    double scale =
        std::sqrt(static_cast<double>(MAX_CLIENT_PIXELS) / (double{1} * device.width() * device.height()));
    QSize fits(std::max(1, static_cast<int>(width() * scale)),
               std::max(1, static_cast<int>(height() * scale)));
    window()->resize(window()->size() - size() + fits);
    return true;
  }

  // The program may have given the status line a font for the new size,
  // and the bar below the client area another height with it. The layout
  // is settled at once, so that the program draws once, at the size the
  // client area keeps, not first at one the screen would show for a moment
  // and then again (each a paint of the whole window). True when that gave
  // the widget another size, which was delivered and painted meanwhile.
  bool settle_layout() {
    if (window_->status_bar == nullptr) return false;
    QCoreApplication::sendPostedEvents(window_->status_bar, QEvent::LayoutRequest);
    if (window_->status_bar->sizeHint().height() == window_->status_bar->height()) return false;
    const QSize before = size();
    if (window()->layout() != nullptr) window()->layout()->activate();
    return size() != before;
  }

  // The toolkit paints the widget at its new size right after this resize.
  // What the new size made invalid is painted by the program first, so that
  // the screen gets its drawing once, not a blank image and the drawing
  // after it, each a repaint of the whole window.
  void paint_before_the_toolkit() {
    if (!window_->alive || window_->invalid.isEmpty()) return;
    ++layer().inside_toolkit_event;
    UpdateWindow(window_);
    --layer().inside_toolkit_event;
  }

  // The toolkit's backing store of the window is an image too, in most
  // cases of a format whose opaque pixels are those of the client image:
  // then its rows are copied straight in, which is what drawing the image
  // would do, and a large repaint (the whole window after a resize) is
  // copied in bands at once. Writing into a fresh backing store costs the
  // system a page at a time; in one band that is most of a redraw at 4K.
  // Any other target (a scaled screen, another format, a translation by a
  // fraction of a pixel) is left to the painter.
  bool copy_to_backing_store(QPainter& painter, const QRegion& wanted) {
    const QImage& image = window_->image;
    if (image.isNull() || image.format() != QImage::Format_RGB32 || devicePixelRatio() != 1.0) return false;
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* store = static_cast<QImage*>(device);
    // A store whose pixels something else shares would be copied by the
    // first write, and the copy shown nowhere.
    if (!store->isDetached()) return false;
    if (store->format() != QImage::Format_RGB32 && store->format() != QImage::Format_ARGB32_Premultiplied)
      return false;
    const QTransform to_store = painter.deviceTransform();
    if (to_store.type() > QTransform::TxTranslate) return false;
    const QPoint offset(static_cast<int>(to_store.dx()), static_cast<int>(to_store.dy()));
    if (offset.x() != to_store.dx() || offset.y() != to_store.dy()) return false;
    // The image's rectangles to copy, each inside both images.
    std::vector<QRect> parts;
    long long pixels = 0;
    const QRect store_rect = store->rect().translated(-offset);
    for (const QRect& r : wanted) {
      QRect part = r.intersected(image.rect()).intersected(store_rect);
      if (part.isEmpty()) continue;
      parts.push_back(part);
      pixels += static_cast<long long>(part.width()) * part.height();
    }
    uchar* store_bits = store->bits();
    const qsizetype store_stride = store->bytesPerLine();
    for_each_band(image.height(), pixels, [&](int first, int end) {
      for (const QRect& part : parts) {
        const size_t bytes = static_cast<size_t>(part.width()) * 4;
        for (int y = std::max(first, part.top()); y < std::min(end, part.bottom() + 1); ++y) {
          std::memcpy(store_bits + (y + offset.y()) * store_stride + (part.left() + offset.x()) * 4,
                      image.constScanLine(y) + part.left() * 4, bytes);
        }
      }
    });
    return true;
  }

  Window* window_;
  QSize window_size_;  // the main window's, at its last resize
  bool size_waits_ = false;
  bool shrunk_ = false;
  QEventLoop* on_screen_ = nullptr;  // wait_until_on_screen's, while it waits
};

QWidget* client_widget(Window* window) {
  return window->client;
}

void deliver_widget_size(Window* window) {
  if (window->client != nullptr) window->client->deliver_widget_size();
}

namespace {

constexpr Qt::WindowStates NOT_NORMAL = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

// The outer rectangle as the program knows it: the height the status line,
// the layer's addition below the window the program made, added when it
// was made left out, so that a place kept and given back to CreateWindow
// stays the same size, whatever font the line has taken since.
QRect outer_place(const Window* window) {
  QRect frame = window->top->frameGeometry();
  int status = window->status_bar != nullptr ? window->status_made_height : 0;
  return QRect(frame.left(), frame.top(), frame.width(), frame.height() - status);
}

class TopWindow : public QMainWindow {
 public:
  TopWindow(Window* window, QSize outer) : window_(window), outer_(outer) {}

  // Taller by a bar added below the client area, which keeps its size;
  // a maximised window keeps its size and gives the bar the room.
  void grow(int height) {
    outer_.setHeight(outer_.height() + height);
    if ((windowState() & NOT_NORMAL) == 0) resize(width(), this->height() + height);
  }

 protected:
  // The title bar's Close goes to the window procedure, whose default
  // processing destroys the window.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (window_->alive) SendMessage(window_, WM_CLOSE, 0, 0);
  }

  // The requested size is the outer one, frame and caption included; the
  // frame is known only once the window manager has framed the window. A
  // window that appears maximised gets its size once it is first restored.
  bool event(QEvent* event) override {
    const bool normal = (windowState() & NOT_NORMAL) == 0;
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (!window_->frame_adjusted && windowHandle() != nullptr && normal &&
        (placed || event->type() == QEvent::Show || event->type() == QEvent::WindowActivate ||
         event->type() == QEvent::WindowStateChange)) {
      QMargins frame = windowHandle()->frameMargins();
      if (!frame.isNull()) {
        window_->frame_adjusted = true;
        resize(std::max(outer_.width() - frame.left() - frame.right(), 1),
               std::max(outer_.height() - frame.top() - frame.bottom(), 1));
      }
    }
    if (placed && normal && isVisible()) keep_normal_place(outer_place(window_));
    if (event->type() == QEvent::WindowStateChange && !normal) forget_maximised_place();
    const bool done = QMainWindow::event(event);
    if (event->type() == QEvent::Resize && window_->client != nullptr) window_->client->window_resized();
    return done;
  }

 private:
  void keep_normal_place(const QRect& place) {
    if (place == window_->normal_place) return;
    window_->previous_place = window_->normal_place;
    window_->normal_place = place;
  }

  // A window manager that moves the window to its maximised place before it
  // tells of the new state has had that place kept as the normal one: the
  // place before it was. One that tells of the state first (openbox) has
  // not moved the window yet, and the place kept is the normal one.
  void forget_maximised_place() {
    if (window_->normal_place != outer_place(window_) || window_->previous_place.isEmpty()) return;
    const QScreen* shown_on = screen();
    if (shown_on == nullptr) return;
    QRect frame = frameGeometry(), work_area = shown_on->availableGeometry();
    if (frame.width() >= work_area.width() && frame.height() >= work_area.height())
      window_->normal_place = window_->previous_place;
  }

 public:
 private:
  Window* window_;
  QSize outer_;
};

}  // namespace

// ---------------------------------------------------------------------------
// 2. Classes and windows
// ---------------------------------------------------------------------------

namespace {

WindowClass* find_class(const char* name) {
  for (auto& c : layer().classes) {
    if (same_name(c->name.c_str(), name)) return c.get();
  }
  return nullptr;
}

constexpr int DEFAULT_WIDTH = 640;
constexpr int DEFAULT_HEIGHT = 480;

}  // namespace

ATOM RegisterClass(const WNDCLASS* window_class) {
  if (window_class == nullptr || window_class->lpszClassName == nullptr ||
      window_class->lpfnWndProc == nullptr) {
    return 0;
  }
  WindowClass* existing = find_class(window_class->lpszClassName);
  if (existing == nullptr) {
    layer().classes.push_back(std::make_unique<WindowClass>());
    existing = layer().classes.back().get();
  }
  existing->name = window_class->lpszClassName;
  existing->info = *window_class;
  existing->menu_name = window_class->lpszMenuName != nullptr ? window_class->lpszMenuName : "";
  for (size_t i = 0; i < layer().classes.size(); ++i) {
    if (layer().classes[i].get() == existing) return static_cast<ATOM>(0xC000 + i);
  }
  return 0;
}

HWND CreateWindow(const char* class_name, const char* title, DWORD, int x, int y, int width, int height, HWND,
                  HMENU, HINSTANCE instance, void*) {
  WindowClass* window_class = find_class(class_name);
  if (window_class == nullptr || qApp == nullptr) return nullptr;
  if (width == CW_USEDEFAULT || width <= 0) width = DEFAULT_WIDTH;
  if (height == CW_USEDEFAULT || height <= 0) height = DEFAULT_HEIGHT;
  auto* window = new Window();
  window->proc = window_class->info.lpfnWndProc;
  window->class_style = window_class->info.style;
  auto* top = new TopWindow(window, QSize(width, height));
  window->top = top;
  window->client = new ClientWidget(window);
  top->setCentralWidget(window->client);
  top->setWindowTitle(decode_sjis_text(title));
  top->setAttribute(Qt::WA_QuitOnClose, false);
  if (window_class->info.hIcon != nullptr) top->setWindowIcon(icon_for(window_class->info.hIcon));
  HINSTANCE resources = window_class->info.hInstance != nullptr ? window_class->info.hInstance : instance;
  if (!window_class->menu_name.empty())
    window->menu = build_menu(window, resources, window_class->menu_name.c_str());
  top->resize(width, height);
  if (x != CW_USEDEFAULT) top->move(x, y);
  window->normal_place =
      QRect(x != CW_USEDEFAULT ? x : top->x(), x != CW_USEDEFAULT ? y : top->y(), width, height);
  layer().windows.push_back(window);
  MINMAXINFO limits{};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The program's pixels are the screen's device pixels.
  if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0) {
    qreal ratio = window->client->devicePixelRatio();
    window->client->setMinimumSize(static_cast<int>(std::ceil(std::max(limits.ptMinTrackSize.x, 0) / ratio)),
                                   static_cast<int>(std::ceil(std::max(limits.ptMinTrackSize.y, 0) / ratio)));
  }
  SendMessage(window, WM_CREATE, 0, 0);
  return window;
}

// The status line is a line of text in the main window's status bar, below the
// client area: the window grows by the bar when it is first made, before it
// is shown or after, so the client area keeps its size and its pixels.
BOOL SetStatusText(HWND window, const char* text) {
  if (!live_window(window) || window->top == nullptr || window->is_dialog) return FALSE;
  if (window->status_bar == nullptr) {
    window->status_bar = new QStatusBar();
    window->status_bar->setSizeGripEnabled(false);
    // A plain line of text: no frame around the item, which some styles draw.
    window->status_bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    window->status_line = new StatusLine();
    window->status_bar->addWidget(window->status_line, 1);
    window->top->setStatusBar(window->status_bar);
    window->status_made_height = window->status_bar->sizeHint().height();
    static_cast<TopWindow*>(window->top)->grow(window->status_made_height);
  }
  window->status_text = text != nullptr ? text : "";
  show_status_line(window);
  return TRUE;
}

namespace {

bool has_status_line(HWND window) {
  return live_window(window) && window->top != nullptr && !window->is_dialog && window->status_bar != nullptr;
}

}  // namespace

// The note, when there is one, else the line's own text.
void show_status_line(Window* window) {
  const std::string& shown = window->status_note.empty() ? window->status_text : window->status_note;
  window->status_line->set_text(decode_sjis_text(shown.c_str()));
}

BOOL SetStatusNote(HWND window, const char* text) {
  if (!has_status_line(window)) return FALSE;
  window->status_note = text != nullptr ? text : "";
  show_status_line(window);
  return TRUE;
}

BOOL SetStatusFont(HWND window, HFONT font) {
  if (!has_status_line(window)) return FALSE;
  QFont shown = QApplication::font();
  if (font != nullptr && is_live(font)) {
    // The program's pixels are the screen's device pixels; the label's are
    // logical ones.
    shown = qfont_of(font);
    qreal ratio = window->client->devicePixelRatio();
    shown.setPixelSize(std::max(1, qRound(shown.pixelSize() / ratio)));
  }
  window->status_line->set_font(shown);
  return TRUE;
}

int GetStatusHeight(HWND window) {
  if (!has_status_line(window)) return 0;
  return qRound(window->status_bar->sizeHint().height() * window->client->devicePixelRatio());
}

BOOL ShowWindow(HWND window, int show) {
  if (!live_window(window) || window->top == nullptr) return FALSE;
  bool was_visible = window->top->isVisible();
  backend().show(window);
  // Maximised once it is on the screen in its own place and size, which
  // the window manager then gives back when it is restored (a window that
  // appeared maximised came back at the screen's corner, as large).
  if (show == SW_SHOWMAXIMIZED) window->top->setWindowState(window->top->windowState() | Qt::WindowMaximized);
  return was_visible ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND window) {
  if (live_window(window)) activate_window(window);
  return nullptr;
}

namespace {

// Longer than a window manager takes to frame and map a window.
constexpr int SHOW_LIMIT_MS = 1000;

}  // namespace

// A window being shown is on the screen, with the program's drawing, when
// this returns, as it is in the window system this stands in for: what the
// program does after ShowWindow (it opens its records) then waits no
// longer than the window's first paint.
void show_on_screen(Window* window) {
  const bool was_visible = window->top->isVisible();
  window->top->show();
  window->client->setFocus(Qt::ActiveWindowFocusReason);
  if (!was_visible) window->client->wait_until_on_screen(SHOW_LIMIT_MS);
}

BOOL UpdateWindow(HWND window) {
  if (!live_window(window)) return FALSE;
  if (!window->invalid.isEmpty()) SendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr || !live_window(window) || window->top == nullptr || !window->top->isVisible())
    return FALSE;
  QRect place = outer_place(window);
  *rect = RECT{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  if (placement == nullptr || !live_window(window) || window->top == nullptr) return FALSE;
  Qt::WindowStates state = window->top->windowState();
  QRect normal = window->normal_place;
  if ((state & NOT_NORMAL) == 0 && window->top->isVisible()) normal = outer_place(window);
  placement->flags =
      (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
  placement->showCmd = (state & Qt::WindowMinimized)   ? SW_SHOWMINIMIZED
                       : (state & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition =
      RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (rect == nullptr || !live_window(window)) return FALSE;
  *rect = RECT{0, 0, window->client_width, window->client_height};
  return TRUE;
}

// WM_DESTROY reaches the window procedure while the window still exists;
// the widgets go once no event of theirs is running.
BOOL DestroyWindow(HWND window) {
  if (!live_window(window)) return FALSE;
  // The help goes first, so that the window it tells where it was is still
  // there to hear it.
  if (!window->is_dialog) close_help_window();
  if (window->top != nullptr) window->top->hide();
  SendMessage(window, WM_DESTROY, 0, 0);
  window->alive = false;
  kill_window_timers(window);
  remove_window_messages(window);
  window->invalid = QRegion();
  destroy_window_widgets(window);
  return TRUE;
}

void destroy_window_widgets(Window* window) {
  if (window->top != nullptr) layer().doomed.push_back(window->top);
  window->top = nullptr;
  window->client = nullptr;
  window->bar = nullptr;
  window->right_bar = nullptr;
  window->status_bar = nullptr;
  window->status_line = nullptr;
  if (window->menu != nullptr) {
    for (MenuItem& item : window->menu->items) item.action = nullptr;
    window->menu->popups.clear();
  }
}

// The window becomes the active one with the keyboard on its client area.
void activate_window(Window* window) {
  if (window->top == nullptr || !window->top->isVisible()) return;
  window->top->activateWindow();
  window->client->setFocus(Qt::ActiveWindowFocusReason);
}

window_borders frame_borders() {
  window_borders& borders = layer().borders;
  Window* main = main_window_of_layer();
  if (main != nullptr && main->top != nullptr && main->top->isVisible() &&
      (main->top->windowState() & NOT_NORMAL) == 0) {
    const QRect frame = main->top->frameGeometry(), inner = main->top->geometry();
    borders = {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
               frame.bottom() - inner.bottom()};
  }
  return borders;
}

window_place free_area_around(const window_place& r) {
  QScreen* screen = QGuiApplication::screenAt(QPoint(r.x + r.width / 2, r.y + r.height / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

Window* main_window_of_layer() {
  for (Window* window : layer().windows) {
    if (window->alive && !window->is_dialog) return window;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// 3. The client image, its repaint, invalidation
// ---------------------------------------------------------------------------

namespace {

// A window made smaller is often made large again soon after: restored
// after it was maximised, or dragged back. The pixels of its larger image
// are kept a moment, and a new image they hold (at most twice its size)
// takes them instead of fresh memory, whose pages the system would hand
// over and clear one by one while the whole window is drawn, and take back
// one by one when the image goes. After KEEP_LARGER_MS they go back to the
// system.
constexpr int KEEP_LARGER_MS = 3000;

struct pixel_block {
  uchar* bits = nullptr;
  size_t bytes = 0;
};
pixel_block kept_block;
// While a window's image is replaced by a smaller one: its size in bytes.
// A block larger than that, freed meanwhile, is kept.
size_t keep_larger_than = SIZE_MAX;

void free_kept_block() {
  std::free(kept_block.bits);
  kept_block = {};
}

QTimer& keep_timer() {
  static QTimer* timer = [] {
    auto* t = new QTimer();
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, free_kept_block);
    return t;
  }();
  return *timer;
}

// The end of the last image on a block.
void release_block(void* info) {
  auto* block = static_cast<pixel_block*>(info);
  if (block->bytes > keep_larger_than && block->bytes > kept_block.bytes) {
    free_kept_block();
    kept_block = *block;
    keep_timer().start(KEEP_LARGER_MS);
  } else {
    std::free(block->bits);
  }
  delete block;
}

QImage image_on_block(int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
  pixel_block block;
  if (kept_block.bytes >= bytes && kept_block.bytes / 2 <= bytes) {
    block = kept_block;
    kept_block = {};
    keep_timer().stop();
  } else {
    block.bits = static_cast<uchar*>(std::malloc(bytes));
    block.bytes = bytes;
    if (block.bits == nullptr) return QImage();
  }
  return QImage(block.bits, width, height, width * 4, QImage::Format_RGB32, release_block,
                new pixel_block(block));
}

// White, unless the paint that comes first erases it all anyway.
QImage new_client_image(int width, int height, bool erased) {
  if (too_large(QSize(width, height))) return QImage();
  QImage image = image_on_block(width, height);
  if (!erased) fill_pixels(image, 0xFFFFFFFFu);
  return image;
}

}  // namespace

void resize_client_image(Window* window, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A class that redraws on size changes gets the whole area invalid, and
  // the paint erases it: the old pixels are of no use there.
  const bool redrawn = (window->class_style & (CS_HREDRAW | CS_VREDRAW)) != 0;
  if (width != window->client_width || height != window->client_height) {
    // The old image goes first, so that the two are never held at once;
    // its pixels are kept a moment when the new image is smaller.
    const size_t smaller = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
    keep_larger_than = smaller < static_cast<size_t>(window->image.sizeInBytes()) ? smaller : SIZE_MAX;
    QImage old = std::move(window->image);
    if (redrawn) old = QImage();
    QImage image;
    if (width > 0 && height > 0) {
      image = new_client_image(width, height, redrawn);
      if (image.isNull()) report_once(TOO_LARGE_CAUSE, TOO_LARGE_TEXT);
      if (!image.isNull() && !old.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, old);
      }
    }
    window->image = std::move(image);
    old = QImage();
    keep_larger_than = SIZE_MAX;
    // The new image holds nothing of earlier transfers where it matters.
    window->memos = {};
  }
  window->client_width = width;
  window->client_height = height;
  QRegion client(0, 0, width, height);
  if (redrawn) {
    window->invalid = client;
  } else {
    window->invalid = window->invalid.intersected(client);
  }
}

// The size comes inside the toolkit's own handling of a resize. A message
// box there would run its modal loop inside that handling, and a second
// resize in the loop broke the toolkit's layout of the window (a crash once
// the box closed): boxes shown meanwhile wait in the queue instead.
void deliver_size(Window* window, int width, int height) {
  resize_client_image(window, width, height);
  ++layer().inside_toolkit_event;
  SendMessage(window, WM_SIZE, 0, MAKELPARAM(width, height));
  --layer().inside_toolkit_event;
}

void repaint_client(Window* window, const QRect& rect) {
  if (window == nullptr || rect.isEmpty() || !window->alive || window->client == nullptr) return;
  window->client->update(device_to_logical(window->client, rect));
}

QPoint client_to_global(Window* window, QPoint point) {
  return window->client != nullptr ? window->client->mapToGlobal(point) : point;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL) {
  if (!live_window(window)) return FALSE;
  QRegion client(0, 0, window->client_width, window->client_height);
  if (region == nullptr) {
    window->invalid = client;
  } else if (is_live(region)) {
    window->invalid = window->invalid.united(region->region.intersected(client));
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!live_window(window)) return FALSE;
  if (rect == nullptr) return InvalidateRgn(window, nullptr, erase);
  QRegion client(0, 0, window->client_width, window->client_height);
  if (rect->right > rect->left && rect->bottom > rect->top) {
    QRegion area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    window->invalid = window->invalid.united(area.intersected(client));
  }
  return TRUE;
}
