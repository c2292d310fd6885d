// The window-system layer's own records: drawing objects, surfaces, windows,
// menus and the layer-wide state. Only platform/src includes this.
//
// Sections:
//   1. Drawing objects
//   2. Surfaces and the pixel canvas
//   3. Windows, menus, dialogs, instances
//   4. Layer-wide state and shared helpers
//   5. What the backends call
#pragma once

#include <sys/stat.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/outside_files.h"
#include "platform/placement.h"
#include "platform/resources.h"
#include "platform/win.h"

class QMainWindow;
class QMenuBar;
class QStatusBar;
class QFileDialog;
class QMessageBox;
class StatusLine;
class QMenu;
class QAction;
class QWidget;
class QTimer;
class QIcon;
class ClientWidget;
class TemplateDialog;

// ---------------------------------------------------------------------------
// 1. Drawing objects
// ---------------------------------------------------------------------------

enum class GdiKind { Font, Brush, Pen, Bitmap, Region };

// Every object is a plain record with its kind first; the handles above the
// layer are pointers to these, and only registered pointers are honoured.
struct GdiObject {
  GdiKind kind;
  bool stock = false;
  int selected = 0;             // surfaces it is selected into
  bool delete_pending = false;  // deleted while selected: freed when released
  explicit GdiObject(GdiKind k) : kind(k) {}
};

// One character's ink as the typeface draws it with the pen at (0, 0) on
// the baseline: rows of runs of whole pixels of the text colour.
struct GlyphInk {
  struct Run {
    short y, x0, x1;  // x1 exclusive
  };
  std::vector<Run> runs;
  // Smoothed ink: the coverage (1 to 255) of each pixel of the runs, in
  // order; empty for whole pixels.
  std::vector<uint8_t> coverage;
  QRect bounds;  // around every run; empty for a blank
};

// Where on the screen a glyph is drawn, as far as it changes the ink (see
// glyph_ink in text.cpp).
struct InkPlace {
  int x0, x1, y0, y1;
  bool operator==(const InkPlace&) const = default;
};

// A character's ink at each kind of place it has been drawn at.
struct GlyphInks {
  bool measured = false;
  QRect extent;  // of the ink first drawn: where the outline lies
  std::vector<std::pair<InkPlace, GlyphInk>> places;
};

// A typeface at one size, shared by every font object asking for the same
// face, cell height and width. Measuring and rasterising are the expensive
// parts, so each is done once here: the advances, and the ink of every
// character drawn (see glyph_ink).
struct FontFace {
  QFont font;
  std::unique_ptr<QFontMetrics> metrics;
  int ascent = 0;
  int cell_height = 0;                                     // the requested lfHeight: the text cell drawn
  bool empty = false;                                      // zero height: draws nothing
  std::array<short, 128> ascii_advance{};                  // -1 until measured
  mutable std::unordered_map<char16_t, int> wide_advance;  // the others, once measured
  // How far each character's ink stands in from its advance on the left and
  // on the right, once measured.
  struct Bearings {
    int left = 0, right = 0;
  };
  mutable std::unordered_map<char16_t, Bearings> bearings_of;
  std::unordered_map<char32_t, GlyphInks> glyphs;
  QFont smooth_font;                                     // the same face, antialiased
  std::unordered_map<char32_t, GlyphInk> smooth_glyphs;  // drawn once, used anywhere
  int advance(char16_t c) const;
  Bearings bearings(char16_t c) const;
};

struct FontObject : GdiObject {
  LOGFONT logfont{};
  // Whether text drawn with it is smoothed now (lfQuality and the font
  // smoothing of SystemParametersInfo).
  bool smoothed() const;
  bool shift_jis = false;
  std::shared_ptr<FontFace> face;  // null until first needed: see face_of
  FontObject() : GdiObject(GdiKind::Font) {}
};

struct BrushObject : GdiObject {
  COLORREF color = 0;
  BrushObject() : GdiObject(GdiKind::Brush) {}
};

struct PenObject : GdiObject {
  COLORREF color = 0;
  PenObject() : GdiObject(GdiKind::Pen) {}
};

// A bitmap's pixels kept as runs of one colour, row by row. A copy of the
// window's keyboard (its snapshot) is long runs of white, of lines and of
// legends: as runs it takes a tenth of its pixels' memory or less.
struct PixelRuns {
  struct Run {
    uint32_t colour;
    int end;  // the x past the run
  };
  std::vector<std::vector<Run>> rows;
  // Row y's pixels from x to x + n, written to `out`.
  void read(int y, int x, int n, uint32_t* out) const;
};

struct BitmapObject : GdiObject {
  // Format_RGB32, or Format_Grayscale8 for a mask; a null image is the
  // empty bitmap. A new bitmap is black, and blackened only when something
  // first draws into it or reads it: its memory, taken at once, costs no
  // pages until then, and a bitmap made for a picture to come (the
  // keyboard's snapshot, made at every size) may wait long for it. A bitmap
  // given a whole copy of a window may hold it as runs (see PixelRuns),
  // which become pixels again when anything else draws into it or reads it.
  QImage& pixels();
  QSize size() const { return size_; }
  // Whether it has colour pixels (RGB32), as pixels or as runs.
  bool colour() const { return runs_ != nullptr || image_.format() == QImage::Format_RGB32; }
  // Its pixels as runs, or null when it holds them as pixels.
  const PixelRuns* runs() const { return runs_.get(); }
  // The pixels as they are (null when they could not be had).
  void set_pixels(QImage image) {
    image_ = std::move(image);
    size_ = image_.size();
    blank_ = false;
    runs_.reset();
  }
  // Black pixels of that size, blackened on first use; false without the memory.
  bool set_black(QSize size) {
    set_pixels(QImage(size, QImage::Format_RGB32));
    blank_ = !image_.isNull();
    return blank_;
  }
  // Its runs, handed over to be written anew: until set_runs or set_black
  // it has no pixels.
  std::unique_ptr<PixelRuns> take_runs() { return std::move(runs_); }
  // Its whole picture as runs, of its own size; the pixels' memory goes.
  void set_runs(std::unique_ptr<PixelRuns> runs) {
    image_ = QImage();
    blank_ = false;
    runs_ = std::move(runs);
  }
  // Which bitmap, and which state of its pixels: the id is never reused and
  // the version goes up whenever something draws into it.
  uint64_t id = next_id();
  uint64_t version = 0;
  BitmapObject() : GdiObject(GdiKind::Bitmap) {}
  static uint64_t next_id() {
    static uint64_t last = 0;
    return ++last;
  }

 private:
  QImage image_;
  QSize size_{0, 0};
  bool blank_ = false;  // to be blackened before first use
  std::unique_ptr<PixelRuns> runs_;
};

struct RegionObject : GdiObject {
  QRegion region;
  RegionObject() : GdiObject(GdiKind::Region) {}
};

bool is_live(const GdiObject* object);
void register_object(GdiObject* object);
void free_object(GdiObject* object);
void release_selection(GdiObject* object);
GdiObject* stock_object(int which);
FontObject* system_font();
void free_all_objects();

// The typeface answering a logical-font record.
std::shared_ptr<FontFace> face_for(const LOGFONT& logfont);
// A font object's typeface, found on first use.
FontFace& face_of(FontObject* font);
// The toolkit font a font object draws with now (smoothed or not).
const QFont& qfont_of(FontObject* font);
// The font of the dialogs: the UI face in the system font's cell, and the
// dialog units it gives (the window system's dialog base units).
FontObject* dialog_font();
const QFont& dialog_qfont();
struct DialogBaseUnits {
  int width, height;  // pixels of 4 horizontal and 8 vertical dialog units
};
DialogBaseUnits base_units_of(const QFont& font);
// The toolkit's own widgets take the UI face at the toolkit's size.
void use_ui_face_for_toolkit();

// ---------------------------------------------------------------------------
// 2. Surfaces and the pixel canvas
// ---------------------------------------------------------------------------

struct Window;

// What drawing changed on a window surface since the last flush, as a few
// rectangles: a key event then repaints the keys it touched, not the box
// around all of them and the hand between. A rectangle close to another
// merges with it, and past the limit the pair adding the least area merges,
// so that a paint of hundreds of glyphs stays a handful of rectangles.
struct DirtyArea {
  static constexpr int LIMIT = 8;
  std::array<QRect, LIMIT> rects;
  int count = 0;
  void add(QRect rect);
  bool empty() const { return count == 0; }
  QRect bounds() const;
};

struct Surface {
  Window* window = nullptr;            // a window surface, else a memory surface
  BitmapObject* bitmap = nullptr;      // memory surface: the selected bitmap
  BitmapObject* own_bitmap = nullptr;  // memory surface: its initial 1x1 bitmap
  FontObject* font = nullptr;
  BrushObject* brush = nullptr;
  PenObject* pen = nullptr;
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int map_mode = MM_TEXT;
  POINT position{0, 0};
  bool clipped = false;
  QRegion clip;
  std::vector<QRect> clip_rects;  // clip intersected with the image
  DirtyArea dirty;                // what drawing changed since the last flush
};

Surface* new_surface(Window* window);  // with the defaults of a fresh surface
void free_surface(Surface* surface);
void free_all_surfaces();
QImage* surface_image(Surface* surface);
bool is_live_surface(const Surface* surface);

// A view of the pixels one operation may change: the image's bits and the
// rectangles (inside the image) it may write.
struct Canvas {
  uint32_t* bits = nullptr;
  int stride = 0;  // in pixels
  int width = 0, height = 0;
  const std::vector<QRect>* rects = nullptr;
  QRect single;  // used when not clipped
  bool valid() const { return bits != nullptr && width > 0 && height > 0; }
  bool contains(int x, int y) const;
  template <typename F>
  void for_each_rect(F f) const {
    if (rects) {
      for (const QRect& r : *rects) f(r);
    } else {
      f(single);
    }
  }
};

Canvas canvas_of(Surface* surface);
void mark_dirty(Surface* surface, const QRect& rect);
void fill_rect(Surface* surface, const Canvas& canvas, const QRect& rect, uint32_t argb);
// Every pixel of an RGB32 image set to argb, in bands when it is large.
void fill_pixels(QImage& image, uint32_t argb);

inline uint32_t to_argb(COLORREF c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF to_colorref(uint32_t argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// ---------------------------------------------------------------------------
// 3. Windows, menus, dialogs, instances
// ---------------------------------------------------------------------------

struct Instance {
  const ResourceTable* resources = nullptr;
  std::string folder;
  std::deque<std::string> paths;  // strings handed out by ResourcePath
};

struct AccelTable {
  const AccelTemplate* accel = nullptr;
};

struct IconObject {
  std::string path;  // empty: the stock application icon
};

struct CursorObject {
  int shape = 0;
};

struct MenuItem {
  int command = 0;
  QAction* action = nullptr;
  QMenu* popup = nullptr;  // the pop-up it stands in, null on the bar
  bool checked = false;
  bool grayed = false;
};

struct Menu {
  Window* window = nullptr;  // whose bar it is
  std::vector<MenuItem> items;
  std::vector<QMenu*> popups;  // in bar order
  MenuItem* find(UINT command);
};

struct WindowClass {
  std::string name;
  WNDCLASS info{};
  std::string menu_name;
};

struct DialogControl {
  const DialogControlTemplate* tmpl = nullptr;
  QWidget* widget = nullptr;
  std::string text;  // Shift-JIS, as the template or SetDlgItemText gave it
};

struct DialogState {
  const DialogTemplate* tmpl = nullptr;
  DLGPROC proc = nullptr;
  TemplateDialog* widget = nullptr;
  std::vector<DialogControl> controls;
  bool ended = false;
  int result = 0;
  int default_id = IDOK;
};

// What a window's image still holds of a block transfer it was given, so
// that giving it again does only what drawing has undone since (see the
// block transfers in gdi_draw.cpp).
//  - An AND of a bitmap into the window: the pixels of `target` that hold
//    the AND since it was made. ANDing the same picture again changes
//    nothing there.
//  - A copy of the window into a bitmap (the keyboard snapshot): the pixels
//    of `target`, the window's area that was copied, that still hold what
//    the bitmap holds. Copying the bitmap back changes nothing there.
// Every drawing on the window takes what it draws out of `held`.
struct TransferMemo {
  enum class Kind { None, AndInto, CopyOut };
  Kind kind = Kind::None;
  uint64_t bitmap = 0, version = 0;
  QRect source;  // in the bitmap
  QRect target;  // in the window
  QRegion held;
  uint64_t stamp = 0;   // when it was made
  uint32_t colour = 0;  // a mask's: the brush ANDed in
  // A mask's edge pixels (partly covered) as the AND left them, in the
  // order of the mask's picture: drawing that rewrote one changes it, and
  // an edge pixel that did not change is not mixed twice.
  std::vector<uint32_t> edges;
};

struct Window {
  bool alive = true;
  bool is_dialog = false;
  WNDPROC proc = nullptr;
  UINT class_style = 0;
  QMainWindow* top = nullptr;
  ClientWidget* client = nullptr;
  QMenuBar* bar = nullptr;
  QMenuBar* right_bar = nullptr;
  Menu* menu = nullptr;
  QImage image;  // the client area, Format_RGB32
  int client_width = 0, client_height = 0;
  QRegion invalid;
  bool frame_adjusted = false;
  // The normal rectangle (GetWindowPlacement), and the one before it: a
  // window manager may resize a window it maximises before it says so.
  QRect normal_place, previous_place;
  DialogState* dialog = nullptr;
  std::array<TransferMemo, 4> memos;  // the most recent ones
  uint64_t memo_stamp = 0;
  QStatusBar* status_bar = nullptr;  // made by the first SetStatusText
  StatusLine* status_line = nullptr;
  int status_made_height = 0;  // what the line added to the window when it was made
  std::string status_text;     // Shift-JIS, as given
  std::string status_note;     // shown in its place when there is one
};

// The client image follows a new client size; the whole area becomes
// invalid when the class redraws on size changes.
void resize_client_image(Window* window, int width, int height);
void deliver_size(Window* window, int width, int height);
// What drawing changed goes to the backend, rectangle by rectangle.
void flush_window(Window* window, const DirtyArea& area);
QPoint client_to_global(Window* window, QPoint point);
Window* main_window_of_layer();
void destroy_window_widgets(Window* window);
// The window becomes the active one with the keyboard on its client area.
void activate_window(Window* window);
Menu* build_menu(Window* window, HINSTANCE instance, const char* name);
QWidget* dialog_widget(Window* dialog);
QIcon icon_for(const IconObject* icon);
std::string resource_file(HINSTANCE instance, FileResourceKind kind, const char* name);
void close_help_window();

// ---------------------------------------------------------------------------
// 4. Layer-wide state and shared helpers
// ---------------------------------------------------------------------------

struct TimerState {
  HWND window = nullptr;
  UINT id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  bool running = false;
  bool due = false;  // a tick is waiting to be handed out
  QTimer* qtimer = nullptr;
};

// A message box waiting in the queue (post_message_box); Shift-JIS texts.
struct PostedBox {
  std::string text, caption;
};

struct Layer {
  bool font_smoothing = false;  // SPI_SETFONTSMOOTHING
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::vector<Window*> windows;  // every window made, kept until reset
  std::vector<QWidget*> doomed;  // widgets to delete outside their events
  std::deque<MSG> queue;
  bool quit_posted = false;
  int quit_code = 0;
  bool quit_seen = false;
  std::list<TimerState> timers;
  std::array<bool, 256> key_state{};   // as of the messages taken
  std::array<bool, 256> input_keys{};  // as the keyboard is now
  int inside_toolkit_event = 0;        // a message box now would run a loop inside it
  std::deque<PostedBox> posted_boxes;  // waiting in the queue, in order
  // Set by platform_test::answer_message_boxes: boxes answered at once.
  std::function<void(const std::string& text, const std::string& caption)> answer_boxes;
  std::set<std::string> reported;  // causes report_once has told
  DialogState* open_dialog = nullptr;
  RECT help_place{};       // SetHelpPlace: where the help first opens; empty: beside its owner
  window_borders borders;  // frame_borders, as last measured
};

Layer& layer();
bool live_window(HWND window);
// Resource and class names match regardless of ASCII case.
bool same_name(const char* a, const char* b);
void set_layer_clock(long seconds);
// Moves the test clock on (setting it to now first when it was not set).
void advance_layer_clock(long milliseconds);
void reset_generator();
// Deletes every instance CreateInstance made (platform_test::reset: they
// belong to earlier program runs in this process).
void free_instances();
std::string& resource_dir_override();
std::string& config_dir_override();
std::string& data_dir_override();

// The user's folders (user_folders.cpp); "" where there is none.
std::string home_folder();
std::string config_folder();
std::string private_runtime_folder();

// Outside files (outside_files.cpp, platform/outside_files.h).
// A picture file of that format ("BMP", "PNG") read so, of at most `cap`
// bytes and MAX_OUTSIDE_IMAGE_SIDE pixels a side; a null image otherwise.
constexpr int MAX_OUTSIDE_IMAGE_SIDE = 16384;
constexpr size_t MAX_OUTSIDE_IMAGE_BYTES = 32 * 1024 * 1024;
QImage read_outside_image(const std::string& path, const char* format, size_t cap = MAX_OUTSIDE_IMAGE_BYTES);

// A message box shown once the message being handled is done: it waits in
// the queue and the message loop shows it like any other message. The layer
// reports its own conditions so, each cause once per run (report_once).
void post_message_box(const char* text, const char* caption);
bool is_posted_message_box(const MSG& msg);
void show_posted_message_box();
void report_once(const char* cause, const char* text);

// Shift-JIS (code page 932) and Windows-1252 decoding; never fails.
QString decode_cp932(const char* bytes, int n);
QString decode_cp1252(const char* bytes, int n);
QString decode_sjis_text(const char* zero_terminated);

// Messages: the queue and the processing of toolkit events while waiting.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void process_toolkit_events(bool wait);
void dispatch_main_window_paint_and_timer();
void reap_doomed_widgets();
void delete_deferred_objects();
void remove_window_messages(Window* window);
void kill_window_timers(Window* window);

// Key input from the widget or a test.
void take_keys_of(QWidget* widget);  // the client widget's key events
void input_key(int vk, bool down, bool auto_repeat, int scan_code);
void release_held_keys();
void dialog_key(int vk);  // a key pressed while a dialog is open
int vk_from_qt_key(int qt_key, int evdev_code, bool shift);
// The scan codes of the two Shift keys, and the side (VK_LSHIFT or
// VK_RSHIFT) a scan code stands for, 0 for another key or none.
constexpr int EVDEV_LEFT_SHIFT = 42;
constexpr int EVDEV_RIGHT_SHIFT = 54;
int shift_side_of_scan_code(int scan_code);

// ---------------------------------------------------------------------------
// 5. What the backends call
// ---------------------------------------------------------------------------

// The toolkit's ways (toolkit_backend.cpp hands each backend call to one).
void show_on_screen(Window* window);
void repaint_client(Window* window, const QRect& rect);
void start_toolkit_timer(TimerState& timer);
void give_menu_keyboard_focus(Window* window);
void run_dialog_modally(DialogState& state);
void give_back_keyboard(Window* owner);
int show_message_box(Window* owner, const char* text, const char* caption);
std::unique_ptr<QMessageBox> new_message_box(Window* owner, const char* text, const char* caption);
bool choose_file_with_dialog(Window* owner, const char* title, const char* suggested, std::string* path);
std::unique_ptr<QFileDialog> new_save_dialog(Window* owner, const char* title, const char* suggested);
void report_missing_files(const Instance& instance);
BOOL play_sound_file(const char* name);
BOOL show_help(Window* owner, const char* file, UINT command);

// The widgets as a test drives them (scripted.cpp, testing.cpp).
QWidget* client_widget(Window* window);
// The status line's note, or its text without one, on its label.
void show_status_line(Window* window);
// The client size becomes the widget's own, in device pixels.
void deliver_widget_size(Window* window);
void send_dialog_command(DialogState& state, Window* dialog, int id);
void press_dialog_enter(DialogState& state);
void press_dialog_escape(DialogState& state);
void choose_dialog_close(DialogState& state);
void click_dialog_button(DialogState& state, int id);
