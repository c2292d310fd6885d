// The test hooks: the scripted backend, records, input, the timer, the
// message pump, menus, dialogs, the shown window and pictures of the windows.
//
// Sections:
//   1. Mode, reset, folders, clock
//   2. Input, size, timer, pump
//   3. Menus and records
//   4. Dialogs and pictures
//   5. The window shown as on a screen
#include "platform/testing.h"

#include <fontconfig/fontconfig.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRawFont>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "scripted.h"
#include "status_line.h"

namespace platform_test {

// ---------------------------------------------------------------------------
// 1. Mode, reset, folders, clock
// ---------------------------------------------------------------------------

void enable_scripted_mode() {
  // The hooks below script and read scripted_backend(), so their records mean something only once
  // it is the backend in use.
  use_backend(scripted_backend());
}

// Tears the layer down from the outside in: timers first, then widgets, then the window records
// the widgets belonged to, and after them the surfaces, objects and plain state. Timers and
// windows are held by raw pointers, so each list is walked to delete what it points to before it
// is cleared.
void reset() {
  Layer& l = layer();
  close_help_window();
  // Timer records point to windows, so they go before any window is deleted.
  for (TimerState& timer : l.timers) delete timer.qtimer;
  l.timers.clear();
  for (Window* window : l.windows) {
    // Dialogs and windows already destroyed are passed over here, but their records are still
    // deleted by the second loop below.
    if (window->alive && !window->is_dialog) destroy_window_widgets(window);
  }
  reap_doomed_widgets();
  // A second pass, because the records must outlive the destruction of the widgets above, which
  // still takes the Window.
  for (Window* window : l.windows) {
    delete window->menu;
    delete window;
  }
  l.windows.clear();
  free_all_surfaces();
  free_all_objects();
  l.classes.clear();
  l.queue.clear();
  l.quit_posted = false;
  l.quit_code = 0;
  l.quit_seen = false;
  l.font_smoothing = false;
  l.key_state.fill(false);
  l.input_keys.fill(false);
  l.posted_boxes.clear();
  l.reported.clear();
  // Left set, this would make choose_menu_item() refuse each later choice.
  l.open_dialog = nullptr;
  l.help_place = RECT{};
  l.borders = window_borders{};
  scripted_backend().clear();
  reset_generator();
  free_instances();
}

void set_resource_dir(const std::string& dir) {
  resource_dir_override() = dir;
}
void set_config_dir(const std::string& dir) {
  config_dir_override() = dir;
}
void set_data_dir(const std::string& dir) {
  data_dir_override() = dir;
}
void set_clock(long seconds) {
  set_layer_clock(seconds);
}
void advance_clock(long milliseconds) {
  advance_layer_clock(milliseconds);
}

// ---------------------------------------------------------------------------
// 2. Input, size, timer, pump
// ---------------------------------------------------------------------------

namespace {

// VK_LSHIFT and VK_RSHIFT are Shift with the scan code of that side.
int scan_code_for(int vk) {
  // Zero stands for "no side given"; key_code_for() relies on that to tell the two sided Shift
  // keys from other keys.
  if (vk == static_cast<int>(VK_LSHIFT)) return EVDEV_LEFT_SHIFT;
  if (vk == static_cast<int>(VK_RSHIFT)) return EVDEV_RIGHT_SHIFT;
  return 0;
}

// The two helpers split one argument in two. VK_LSHIFT becomes VK_SHIFT with EVDEV_LEFT_SHIFT,
// while a key such as VK_RETURN keeps its code and gets scan code 0.
int key_code_for(int vk) {
  return scan_code_for(vk) != 0 ? static_cast<int>(VK_SHIFT) : vk;
}

}  // namespace

void key_down(int vk, bool auto_repeat) {
  input_key(key_code_for(vk), true, auto_repeat, scan_code_for(vk));
}
void key_up(int vk) {
  input_key(key_code_for(vk), false, false, scan_code_for(vk));
}

// Unlike key_down(), this enters one step earlier, as a toolkit event on the client widget, so the
// widget's own key handling is exercised too. The key is a toolkit key code, not a VK_ value.
// Without a main window or client widget nothing is sent.
void widget_key(int toolkit_key, bool press, bool auto_repeat) {
  Window* window = main_window_of_layer();
  if (window == nullptr || client_widget(window) == nullptr) return;
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, toolkit_key, Qt::NoModifier, QString(),
                  auto_repeat);
  // sendEvent delivers before it returns, which is why the event may live on the stack; a posted
  // event would have to be on the heap.
  QCoreApplication::sendEvent(client_widget(window), &event);
}

void widget_focus_out() {
  Window* window = main_window_of_layer();
  if (window == nullptr || client_widget(window) == nullptr) return;
  QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(client_widget(window), &event);
}

int quit_code() {
  return layer().quit_code;
}

// The size asked for is that of the client area, so the heights of the menu bar and the status bar
// are added for the outer window. With bars of 22 and 20, a client height of 300 makes the window
// 342 high. Only the outer window's size is clamped; deliver_size() gets the numbers as given,
// even when there is no outer window.
void resize_client(int width, int height) {
  Window* window = main_window_of_layer();
  if (window == nullptr) return;
  if (window->top != nullptr) {
    // The size hint, not the current height, is used, since a bar not yet laid out has no
    // meaningful height.
    int bar = window->bar != nullptr ? window->bar->sizeHint().height() : 0;
    if (window->status_bar != nullptr) bar += window->status_bar->sizeHint().height();
    window->top->resize(std::max(width, 1), std::max(height, 0) + bar);
  }
  deliver_size(window, width, height);
}

namespace {

// Gives the first running timer whose window is the main window. The pointer leads into the
// layer's own list, so it must not be kept across a call that may add or remove timers.
TimerState* main_timer() {
  Window* window = main_window_of_layer();
  for (TimerState& timer : layer().timers) {
    if (timer.window == window && timer.running) return &timer;
  }
  return nullptr;
}

}  // namespace

// Posts the timer's message at once, whatever its interval. The program sees it only when the
// queue is next pumped, and the timer itself is left running. False means there was no running
// timer to fire.
bool fire_timer() {
  TimerState* timer = main_timer();
  if (timer == nullptr) return false;
  PostMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
  return true;
}

bool timer_is_running() {
  return main_timer() != nullptr;
}
// Zero when no timer of the main window is running.
UINT timer_interval() {
  return main_timer() != nullptr ? main_timer()->interval : 0;
}

// A paint that the dispatcher leaves invalid is validated after a few
// rounds, so that the pump always ends.
bool pump(const std::function<void(MSG&)>& dispatch) {
  Layer& l = layer();
  // Once the quit message has been taken, later calls dispatch nothing and keep answering false,
  // until reset() clears the flag.
  if (l.quit_seen) return false;
  int unhandled_paints = 0;
  MSG msg;
  // The queue is read again after each dispatch, so messages posted by a handler are handled in
  // the same call.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message is not dispatched, and what is still queued behind it stays there.
    if (msg.message == WM_QUIT) {
      l.quit_seen = true;
      return false;
    }
    dispatch(msg);
    // The handler may have destroyed the window, so alive is looked at again after the dispatch
    // and before the invalid region.
    if (msg.message == WM_PAINT && msg.hwnd != nullptr && msg.hwnd->alive && !msg.hwnd->invalid.isEmpty()) {
      // The first two paints that leave the region invalid are only counted, giving the dispatcher
      // another chance; the third, and further ones in a row, go to the default handler. Other
      // messages do not reset the count, only a paint that left nothing invalid does.
      if (++unhandled_paints >= 3) DefWindowProc(msg.hwnd, WM_PAINT, 0, 0);
    } else if (msg.message == WM_PAINT) {
      unhandled_paints = 0;
    }
  }
  return true;
}

bool paint_pending() {
  Window* window = main_window_of_layer();
  return window != nullptr && !window->invalid.isEmpty();
}

// Pumps until the main window has nothing left to paint, since handling messages may invalidate it
// anew. False means only that the program quit. True also comes back when the 1000 rounds run out,
// so a caller who must know that the painting is finished asks paint_pending().
bool settle(const std::function<void(MSG&)>& dispatch) {
  for (int round = 0; round < 1000; ++round) {
    if (!pump(dispatch)) return false;
    if (!paint_pending()) return true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// 3. Menus and records
// ---------------------------------------------------------------------------

// While a dialog is open the menu takes no choice, as with a person.
bool choose_menu_item(int command) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->menu == nullptr || layer().open_dialog != nullptr) return false;
  MenuItem* item = window->menu->find(static_cast<UINT>(command));
  // Both the menu's own gray mark and the toolkit action's state must allow the choice, so that
  // false tells the caller that nothing was chosen.
  if (item == nullptr || item->grayed || item->action == nullptr || !item->action->isEnabled()) return false;
  // The choice goes through the toolkit's action, so it takes the same path as a click, not a
  // command message made up here.
  item->action->trigger();
  return true;
}

// A reference to the backend's own list, not a copy: a caller who needs the records after reset()
// must copy them first.
const std::vector<MessageBoxRecord>& message_boxes() {
  return scripted_backend().message_boxes;
}
void on_message_box(std::function<void(const MessageBoxRecord&)> callback) {
  scripted_backend().on_message_box = std::move(callback);
}
void answer_message_boxes(std::function<void(const MessageBoxRecord&)> callback) {
  // An empty callback removes the answerer. Wrapped in the lambda below it would look set, and
  // calling it would throw std::bad_function_call.
  if (!callback) {
    layer().answer_boxes = nullptr;
    return;
  }
  layer().answer_boxes = [callback = std::move(callback)](const std::string& text,
                                                          const std::string& caption) {
    callback(MessageBoxRecord{text, caption});
  };
}
const std::vector<std::string>& sounds_played() {
  return scripted_backend().sounds;
}
// Answers are added to the end of a list, so several can be scripted ahead; script_next_dialog(),
// in contrast, replaces the whole script.
void script_next_save_file(const std::string& path) {
  scripted_backend().save_file_answers.push_back(path);
}
const std::vector<SaveFileRecord>& save_file_requests() {
  return scripted_backend().save_files;
}
int help_requests() {
  return scripted_backend().help_requests;
}
std::string help_file() {
  return scripted_backend().help_file;
}
RECT help_place() {
  return layer().help_place;
}

// The help window is a text browser in the toolkit's font over this page:
// the same rich-text layout.
std::vector<HelpLine> help_page_lines(const std::string& page, int width) {
  std::vector<HelpLine> lines;
  // The application font and the text layout need a running toolkit application; without one the
  // result is empty.
  if (qApp == nullptr) return lines;
  QTextDocument document;
  document.setDefaultFont(QApplication::font());
  document.setHtml(QString::fromStdString(page));
  // The width decides where paragraphs wrap and so how far down the later ones start; it must be
  // set before positions are read.
  document.setTextWidth(width);
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  // One entry for each paragraph, however many lines it wraps to. The top is measured from the top
  // of the document and cut to whole pixels, so 18.7 becomes 18.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    lines.push_back({block.text().toStdString(), static_cast<int>(layout->blockBoundingRect(block).top())});
  return lines;
}

// ---------------------------------------------------------------------------
// 4. Dialogs and pictures
// ---------------------------------------------------------------------------

void script_next_dialog(const std::vector<int>& commands) {
  scripted_backend().dialog_script = commands;
}
void on_dialog_open(std::function<void(HWND dialog)> callback) {
  scripted_backend().on_dialog_open = std::move(callback);
}

namespace {

// Polishing gives a widget never shown its final style and font before it is drawn into the
// picture. False means no widget or a file that could not be written.
bool save(QWidget* widget, const std::string& path) {
  if (widget == nullptr) return false;
  widget->ensurePolished();
  return widget->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace

bool save_dialog_png(HWND dialog, const std::string& path) {
  if (dialog == nullptr || !dialog->is_dialog || dialog->dialog == nullptr) return false;
  return save(dialog_widget(dialog), path);
}

// A window never shown has not laid out its menu bar (the right-hand part
// stands there only after a layout): it is shown off the screen first.
bool save_window_png(const std::string& path) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->top == nullptr) return false;
  if (!window->top->isVisible()) {
    // This must be set before show(), or a real window would appear. The window stays shown
    // afterwards, so a later call skips this step.
    window->top->setAttribute(Qt::WA_DontShowOnScreen);
    window->top->show();
  }
  return save(window->top, path);
}

// The index counts the pop-ups of the bar from the left (前へ and 次へ,
// plain items, are not pop-ups).
namespace {

// The main window's pop-up at that index of the bar, or null.
QMenu* popup_of(int popup_index) {
  // The lower bound is tested as well as the upper, since the cast below would turn a negative
  // index into a huge one.
  Window* window = main_window_of_layer();
  if (window == nullptr || window->menu == nullptr || popup_index < 0 ||
      popup_index >= static_cast<int>(window->menu->popups.size())) {
    return nullptr;
  }
  return window->menu->popups[static_cast<size_t>(popup_index)];
}

}  // namespace

bool save_menu_png(int popup_index, const std::string& path) {
  QMenu* menu = popup_of(popup_index);
  if (menu == nullptr) return false;
  menu->ensurePolished();
  // A menu that was never opened has not yet taken the size its items need.
  menu->adjustSize();
  return save(menu, path);
}

// A separator is listed as "-", so positions in the result match those in the menu. A bad index
// gives an empty list, just as an empty pop-up does.
std::vector<std::string> popup_items(int popup_index) {
  std::vector<std::string> items;
  QMenu* menu = popup_of(popup_index);
  if (menu == nullptr) return items;
  for (const QAction* action : menu->actions()) {
    items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  }
  return items;
}

std::string last_dialog_item_text(int id) {
  return scripted_backend().dialog_text(id);
}

bool last_dialog_radio_checked(int id) {
  return scripted_backend().dialog_radio_checked(id);
}

namespace {

// A family by its English name, whatever name the locale gave it.
std::string english_family(const QString& family) {
  // The name given is also the answer when fontconfig knows no such family or has no English name
  // for it.
  std::string name = family.toStdString();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // The list returns only the fields named here, so the language field must be asked for along
  // with the family.
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  if (fonts != nullptr && fonts->nfont > 0) {
    FcChar8* value = nullptr;
    FcChar8* language = nullptr;
    // A font's names and their languages are parallel lists: name i is in language i. The loop
    // ends at the first index with no name. Only the first font found is looked at, as its family
    // is what was searched for.
    for (int i = 0; FcPatternGetString(fonts->fonts[0], FC_FAMILY, i, &value) == FcResultMatch; ++i) {
      if (FcPatternGetString(fonts->fonts[0], FC_FAMILYLANG, i, &language) == FcResultMatch &&
          std::string(reinterpret_cast<const char*>(language)) == "en") {
        // The value points into the font set, so it is copied into the string before the set is
        // destroyed below.
        name = reinterpret_cast<const char*>(value);
        break;
      }
    }
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return name;
}

}  // namespace

Typefaces typefaces_of(HFONT font) {
  // A null handle or one no longer live is measured as the system font.
  const FontFace& face = face_of(font != nullptr && is_live(font) ? font : system_font());
  // The same font is resolved once for each script, because the toolkit may have to take Japanese
  // characters from another face than Latin ones.
  return {english_family(QRawFont::fromFont(face.font, QFontDatabase::Latin).familyName()),
          english_family(QRawFont::fromFont(face.font, QFontDatabase::Japanese).familyName())};
}

namespace {

Typefaces typefaces_of_qfont(const QFont& font) {
  return {english_family(QRawFont::fromFont(font, QFontDatabase::Latin).familyName()),
          english_family(QRawFont::fromFont(font, QFontDatabase::Japanese).familyName())};
}

// The box around the pixels in which two pictures of a control differ.
QRect difference(const QImage& a, const QImage& b) {
  // Starts null, and uniting with a null rectangle gives the other one, so the box grows from the
  // first differing pixel. Differences at (3,2) and (7,5) give a box at (3,2), 5 wide and 4 high.
  // Equal pictures leave it null, with width and height 0. Only the area both pictures have is
  // compared.
  QRect box;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Other kinds of control give an empty text, which dialog_text_ink() takes as nothing to measure.
QString text_of(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return QString();
}

void set_text_of(QWidget* widget, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
  if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text);
}

// The text's ink as the control at that size draws it: what drawing it
// adds to the control drawn with a blank (a group box without a title
// would draw its frame higher).
QRect ink_at_size(QWidget* widget, const QString& text, QSize size) {
  // The text passed must be the one the control already shows: the first picture is taken before
  // any text is set, and the same string is put back after the blank one. Text and size are both
  // restored, so controls can be measured one after another.
  const QSize was = widget->size();
  widget->resize(size);
  QImage with = widget->grab().toImage();
  set_text_of(widget, QStringLiteral(" "));
  QImage without = widget->grab().toImage();
  set_text_of(widget, text);
  widget->resize(was);
  return difference(with, without);
}

}  // namespace

Typefaces toolkit_typefaces() {
  return typefaces_of_qfont(QApplication::font());
}

Typefaces dialog_typefaces() {
  return typefaces_of_qfont(dialog_qfont());
}

std::vector<TextInk> dialog_text_ink(HWND dialog) {
  std::vector<TextInk> inks;
  if (dialog == nullptr || !dialog->is_dialog || dialog->dialog == nullptr) return inks;
  for (const DialogControl& control : dialog->dialog->controls) {
    QWidget* widget = control.widget;
    QString text = text_of(widget);
    if (text.isEmpty()) continue;
    // Measured at the control's own size and again at four times it, where there is room to spare.
    // An 80 by 20 control is also drawn at 320 by 80; if its ink is 78 wide in the first and 95 in
    // the second, the real control cuts or wraps its text.
    QRect shown = ink_at_size(widget, text, widget->size());
    QRect whole = ink_at_size(widget, text, widget->size() * 4);
    inks.push_back({text.toStdString(), shown.width(), shown.height(), whole.width(), whole.height()});
  }
  return inks;
}

std::vector<std::string> save_dialog_texts() {
  std::vector<std::string> texts;
  std::unique_ptr<QFileDialog> dialog = new_save_dialog(main_window_of_layer(), "", "");
  dialog->setAttribute(Qt::WA_DontShowOnScreen);
  // The dialog is shown without being run, so the call does not wait for an answer. Showing it
  // comes before the search because isVisible() is false for the children of a window not shown.
  dialog->show();
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->isVisible() && !label->text().isEmpty()) texts.push_back(label->text().toStdString());
  }
  for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && !button->text().isEmpty()) texts.push_back(button->text().toStdString());
  }
  dialog->hide();
  return texts;
}

bool save_message_box_png(const char* text, const char* caption, const std::string& path) {
  std::unique_ptr<QMessageBox> box = new_message_box(main_window_of_layer(), text, caption);
  box->setAttribute(Qt::WA_DontShowOnScreen);
  box->show();
  // The picture is taken while the box is shown, since showing it is what lays out its text and
  // buttons.
  bool saved = save(box.get(), path);
  box->hide();
  return saved;
}

COLORREF client_pixel(int x, int y) {
  Window* window = main_window_of_layer();
  // A real colour has a zero top byte, so 0xFFFFFFFF cannot be mistaken for one. The pixel comes
  // from the window's stored image, not from the widget as shown_client_picture() draws it.
  if (window == nullptr || window->image.isNull() || !window->image.rect().contains(x, y)) return 0xFFFFFFFF;
  return to_colorref(window->image.pixel(x, y));
}

int client_width() {
  Window* window = main_window_of_layer();
  return window != nullptr ? window->client_width : 0;
}

int client_height() {
  Window* window = main_window_of_layer();
  return window != nullptr ? window->client_height : 0;
}

bool save_client_png(const std::string& path) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->image.isNull()) return false;
  return window->image.save(QString::fromStdString(path), "PNG");
}

std::vector<RECT> take_flushed_rects() {
  std::vector<RECT> rects;
  // Swapping with an empty list hands the records over and clears them in one step, so the next
  // call gives only what was flushed since.
  rects.swap(scripted_backend().flushed);
  return rects;
}

// ---------------------------------------------------------------------------
// 5. The window shown as on a screen
// ---------------------------------------------------------------------------

// The frame around the client area (menu bar, layout margins) is whatever
// the style makes it: the outer size is corrected until the client widget
// has the size asked for.
bool show_window(int width, int height) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->top == nullptr) return false;
  QMainWindow* top = window->top;
  QWidget* client = client_widget(window);
  top->setAttribute(Qt::WA_DontShowOnScreen);
  top->show();
  // At least one pixel each way: a request for 0 is met, and compared at the end, as 1.
  QSize wanted(std::max(width, 1), std::max(height, 1));
  // The layout is activated and pending events are run, so that the client widget's size is up to
  // date when the loop reads it next.
  auto lay_out = [top] {
    if (top->layout() != nullptr) top->layout()->activate();
    QCoreApplication::processEvents();
  };
  // The program may give its status line another font at the new size,
  // which takes its room from the client area: the window is made to fit
  // again.
  for (int round = 0; round < 4; ++round) {
    // The outer size is changed by what the client area lacks. With an outer size of 400 by 300
    // around a client of 390 by 250, asking for 500 by 400 gives 510 by 450. It is repeated
    // because the frame itself may change with the size, for instance when the menu bar wraps.
    for (int fit = 0; fit < 3 && client->size() != wanted; ++fit) {
      top->resize(top->size() + wanted - client->size());
      lay_out();
    }
    scripted_backend().shown = window;
    deliver_widget_size(window);
    lay_out();
    // Checked after the program has been told its size and has reacted; only a size that survives
    // that reaction ends the rounds.
    if (client->size() == wanted) break;
  }
  return client->size() == wanted;
}

void resize_shown_window(int width, int height) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->top == nullptr) return;
  // A single correction by the same difference as in show_window(), with neither a clamp nor a
  // check of the outcome. It takes the frame around the client area to keep its size.
  window->top->resize(window->top->size() + QSize(width, height) - client_widget(window)->size());
  QCoreApplication::processEvents();
}

std::string status_text() {
  Window* window = main_window_of_layer();
  return window != nullptr ? window->status_text : std::string();
}

int status_font_height() {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->status_line == nullptr) return 0;
  QFontMetrics metrics(window->status_line->font());
  // Font metrics are in logical pixels; the ratio turns them into device pixels. An ascent of 11
  // and a descent of 3 at a ratio of 1.5 give 21.
  return qRound((metrics.ascent() + metrics.descent()) * client_widget(window)->devicePixelRatio());
}

// A note, while there is one, stands in place of the status text; status_text() gives the text
// beneath it regardless.
std::string status_shown() {
  Window* window = main_window_of_layer();
  if (window == nullptr) return std::string();
  return window->status_note.empty() ? window->status_text : window->status_note;
}

double client_pixel_ratio() {
  Window* window = main_window_of_layer();
  return window != nullptr && window->client != nullptr ? client_widget(window)->devicePixelRatio() : 1.0;
}

namespace {

Picture picture_of(const QImage& shown) {
  Picture picture;
  // In this format each pixel is one 32-bit word, which the cast of the row below depends on.
  QImage image = shown.convertToFormat(QImage::Format_RGB32);
  picture.width = image.width();
  picture.height = image.height();
  // The cast comes before the multiplication, so the product is computed as size_t rather than
  // int.
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < image.height(); ++y) {
    // Each row is asked for by number, as rows of an image may be padded. The result has no
    // padding: pixel (x, y) is at y * width + x.
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) picture.pixels.push_back(to_colorref(row[x]));
  }
  return picture;
}

}  // namespace

Picture shown_client_picture() {
  Window* window = main_window_of_layer();
  // A hidden client gives an empty picture, not a drawing of what it would show.
  if (window == nullptr || window->client == nullptr || !client_widget(window)->isVisible()) return {};
  return picture_of(client_widget(window)->grab().toImage());
}

// Draws a series of texts either part by part, as a screen would be updated, or only the last one
// whole. Equal pictures from both ways show that set_text() reported enough to repaint and that a
// partial drawing matches a full one.
Picture status_line_picture(const std::vector<std::string>& texts, bool in_parts) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->status_line == nullptr || texts.empty()) return {};
  StatusLine* line = window->status_line;
  const QString kept = line->text();
  const qreal ratio = line->devicePixelRatio();
  // The image is in device pixels but is drawn to in logical ones, which is why the ratio is set
  // on it. A line of 200 by 20 at a ratio of 1.5 gives an image of 300 by 30.
  QImage image(qRound(line->width() * ratio), qRound(line->height() * ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  auto draw = [&](const QRect& part) {
    // The part's corner is passed as the target offset so that it lands where it stands in the
    // line; with no offset it would be drawn at the image's top left.
    line->render(&image, part.topLeft(), QRegion(part), QWidget::DrawWindowBackground);
  };
  line->set_text(decode_sjis_text(texts.front().c_str()));
  // The first text is drawn whole in both modes, because a new image starts with undefined pixels.
  draw(line->rect());
  for (size_t i = 1; i < texts.size(); ++i) {
    const QRect part = line->set_text(decode_sjis_text(texts[i].c_str()));
    // Pixels outside the part keep what earlier texts drew, so a part reported too small leaves a
    // visible trace. A text equal to the one before gives an empty part and is not drawn.
    if (in_parts && !part.isEmpty()) draw(part);
  }
  if (!in_parts) draw(line->rect());
  // The line gets back the text it had on entry; the picture is already in the image and is not
  // affected.
  line->set_text(kept);
  return picture_of(image);
}

}  // namespace platform_test
