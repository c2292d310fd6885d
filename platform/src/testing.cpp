// The test hooks: scripted mode, records, input, the timer, the message
// pump, menus, dialogs and pictures of the windows.
//
// Sections:
//   1. Mode, reset, folders, clock
//   2. Input, size, timer, pump
//   3. Menus and records
//   4. Dialogs and pictures
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "layer.h"

namespace platform_test {

// ---------------------------------------------------------------------------
// 1. Mode, reset, folders, clock
// ---------------------------------------------------------------------------

void enable_scripted_mode() {
  layer().scripted = true;
}

void reset() {
  Layer& l = layer();
  close_help_window();
  for (TimerState& timer : l.timers) delete timer.qtimer;
  l.timers.clear();
  for (Window* window : l.windows) {
    if (window->alive && !window->is_dialog) destroy_window_widgets(window);
  }
  reap_doomed_widgets();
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
  l.key_state.fill(false);
  l.input_keys.fill(false);
  l.message_boxes.clear();
  l.sounds.clear();
  l.help_requests = 0;
  l.help_file.clear();
  l.dialog_script.clear();
  l.last_dialog_texts.clear();
  l.last_dialog_marks.clear();
  l.open_dialog = nullptr;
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

void key_down(int vk, bool auto_repeat) {
  input_key(vk, true, auto_repeat, 0);
}
void key_up(int vk) {
  input_key(vk, false, false, 0);
}

void resize_client(int width, int height) {
  Window* window = main_window_of_layer();
  if (window == nullptr) return;
  if (window->top != nullptr) {
    int bar = window->bar != nullptr ? window->bar->sizeHint().height() : 0;
    window->top->resize(std::max(width, 1), std::max(height, 0) + bar);
  }
  deliver_size(window, width, height);
}

namespace {

TimerState* main_timer() {
  Window* window = main_window_of_layer();
  for (TimerState& timer : layer().timers) {
    if (timer.window == window && timer.running) return &timer;
  }
  return nullptr;
}

}  // namespace

bool fire_timer() {
  TimerState* timer = main_timer();
  if (timer == nullptr) return false;
  PostMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
  return true;
}

bool timer_is_running() {
  return main_timer() != nullptr;
}
UINT timer_interval() {
  return main_timer() != nullptr ? main_timer()->interval : 0;
}

// A paint that the dispatcher leaves invalid is validated after a few
// rounds, so that the pump always ends.
bool pump(const std::function<void(MSG&)>& dispatch) {
  Layer& l = layer();
  if (l.quit_seen) return false;
  int unhandled_paints = 0;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      l.quit_seen = true;
      return false;
    }
    dispatch(msg);
    if (msg.message == WM_PAINT && msg.hwnd != nullptr && msg.hwnd->alive && !msg.hwnd->invalid.isEmpty()) {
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
  if (item == nullptr || item->grayed || item->action == nullptr || !item->action->isEnabled()) return false;
  item->action->trigger();
  return true;
}

const std::vector<MessageBoxRecord>& message_boxes() {
  return layer().message_boxes;
}
void on_message_box(std::function<void(const MessageBoxRecord&)> callback) {
  layer().on_message_box = std::move(callback);
}
const std::vector<std::string>& sounds_played() {
  return layer().sounds;
}
int help_requests() {
  return layer().help_requests;
}
std::string help_file() {
  return layer().help_file;
}

// ---------------------------------------------------------------------------
// 4. Dialogs and pictures
// ---------------------------------------------------------------------------

void script_next_dialog(const std::vector<int>& commands) {
  layer().dialog_script = commands;
}
void on_dialog_open(std::function<void(HWND dialog)> callback) {
  layer().on_dialog_open = std::move(callback);
}

namespace {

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
    window->top->setAttribute(Qt::WA_DontShowOnScreen);
    window->top->show();
  }
  return save(window->top, path);
}

// The index counts the pop-ups of the bar from the left (前へ and 次へ,
// plain items, are not pop-ups).
bool save_menu_png(int popup_index, const std::string& path) {
  Window* window = main_window_of_layer();
  if (window == nullptr || window->menu == nullptr || popup_index < 0 ||
      popup_index >= static_cast<int>(window->menu->popups.size())) {
    return false;
  }
  QMenu* menu = window->menu->popups[static_cast<size_t>(popup_index)];
  menu->ensurePolished();
  menu->adjustSize();
  return save(menu, path);
}

std::string last_dialog_item_text(int id) {
  for (const auto& entry : layer().last_dialog_texts) {
    if (entry.first == id) return entry.second;
  }
  return std::string();
}

bool last_dialog_radio_checked(int id) {
  for (const auto& entry : layer().last_dialog_marks) {
    if (entry.first == id) return entry.second;
  }
  return false;
}

COLORREF client_pixel(int x, int y) {
  Window* window = main_window_of_layer();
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

}  // namespace platform_test
