// Messages: the layer's own queue, the message loop calls, window
// procedures and their default processing, accelerators, timers and the
// key input that feeds the queue.
//
// Sections:
//   1. The queue and waiting
//   2. Taking messages
//   3. Dispatching, sending, default processing
//   4. Accelerators
//   5. Timers
//   6. Key input and key state
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "backend.h"

// ---------------------------------------------------------------------------
// 1. The queue and waiting
// ---------------------------------------------------------------------------

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  layer().queue.push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
}

// Toolkit events: input, window-system requests, timer expiries. Waiting
// sleeps until one arrives; nothing here polls.
void process_toolkit_events(bool wait) {
  if (qApp == nullptr) return;
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

// The toolkit deletes some of its objects later (deleteLater: the charts'
// items when their series and axes are replaced, tool tips), once the event
// loop they were given up in gets control back. The program's loop is this
// one, which never enters the toolkit's: between two messages, nothing of
// the toolkit's is on the stack, so they go here, or they would pile up for
// ever.
void delete_deferred_objects() {
  if (qApp != nullptr) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reap_doomed_widgets() {
  auto doomed = std::move(layer().doomed);
  layer().doomed.clear();
  for (QWidget* widget : doomed) delete widget;
}

void remove_window_messages(Window* window) {
  auto& queue = layer().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(), [window](const MSG& m) { return m.hwnd == window; }),
              queue.end());
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !live_window(window)) return FALSE;
  post(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  layer().quit_posted = true;
  layer().quit_code = exit_code;
}

// ---------------------------------------------------------------------------
// 2. Taking messages
// ---------------------------------------------------------------------------

namespace {

// Shift's side follows its scan code; a release that does not tell which
// Shift it was lets go of both.
void note_shift_side(const MSG& msg, bool down) {
  auto& state = layer().key_state;
  int side = shift_side_of_scan_code(static_cast<int>((msg.lParam >> 16) & 0xFF));
  if (side != 0) {
    state[static_cast<size_t>(side)] = down;
  } else if (!down) {
    state[VK_LSHIFT] = state[VK_RSHIFT] = false;
  }
}

void note_key_state(const MSG& msg) {
  if (msg.wParam > 255) return;
  bool down;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      down = true;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      down = false;
      break;
    default:
      return;
  }
  layer().key_state[msg.wParam] = down;
  if (msg.wParam == VK_SHIFT) note_shift_side(msg, down);
}

TimerState* due_timer() {
  for (TimerState& timer : layer().timers) {
    if (timer.running && timer.due) return &timer;
  }
  return nullptr;
}

Window* window_to_paint() {
  for (Window* window : layer().windows) {
    if (window->alive && !window->is_dialog && !window->invalid.isEmpty()) return window;
  }
  return nullptr;
}

// Posted messages first, then the quit message, then a paint while anything
// is invalid, then a timer tick: paints and ticks are made when they are
// taken, so they never pile up, as in the window system this stands in for.
bool next_message(MSG* msg, bool remove) {
  auto& l = layer();
  if (!l.queue.empty()) {
    *msg = l.queue.front();
    if (remove) {
      l.queue.pop_front();
      note_key_state(*msg);
    }
    return true;
  }
  if (l.quit_posted) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(l.quit_code), 0, 0, POINT{0, 0}};
    if (remove) l.quit_posted = false;
    return true;
  }
  if (Window* window = window_to_paint()) {
    *msg = MSG{window, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    return true;
  }
  if (TimerState* timer = due_timer()) {
    *msg = MSG{timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), 0, POINT{0, 0}};
    if (remove) timer->due = false;
    return true;
  }
  return false;
}

}  // namespace

// Waits in the backend while nothing is there. Under the scripted backend
// nothing can arrive by itself, so an empty queue ends the loop instead of
// waiting for ever.
BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  if (msg == nullptr) return -1;
  for (;;) {
    reap_doomed_widgets();
    delete_deferred_objects();
    if (next_message(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!backend().wait_for_events()) {
      *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, POINT{0, 0}};
      return FALSE;
    }
  }
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT remove) {
  if (msg == nullptr) return FALSE;
  reap_doomed_widgets();
  process_toolkit_events(false);
  return next_message(msg, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// There are no character messages: the program works on key codes only.
BOOL TranslateMessage(const MSG*) {
  return FALSE;
}

// ---------------------------------------------------------------------------
// 3. Dispatching, sending, default processing
// ---------------------------------------------------------------------------

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return 0;
  auto& all = layer().windows;
  if (std::find(all.begin(), all.end(), window) == all.end()) return 0;
  if (window->is_dialog) {
    if (window->dialog == nullptr || window->dialog->proc == nullptr) return 0;
    return window->dialog->proc(window, message, wParam, lParam);
  }
  if (window->proc == nullptr) return 0;
  return window->proc(window, message, wParam, lParam);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg != nullptr && is_posted_message_box(*msg)) {
    show_posted_message_box();
    return 0;
  }
  if (msg == nullptr || !live_window(msg->hwnd)) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Closing destroys the window; a paint nobody handles is validated; F10
// opens the menu. System keys do nothing else: they never reach the
// program's key handling.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (!live_window(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10) backend().open_menu_from_keyboard(window);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// 4. Accelerators
// ---------------------------------------------------------------------------

HACCEL LoadAccelerators(HINSTANCE instance, const char* name) {
  static std::deque<AccelTable> tables;
  if (instance == nullptr || instance->resources == nullptr || name == nullptr) return nullptr;
  const ResourceTable& r = *instance->resources;
  for (int i = 0; i < r.accelerator_count; ++i) {
    const AccelTemplate& t = r.accelerators[i];
    if (!same_name(t.name, name)) continue;
    for (AccelTable& table : tables) {
      if (table.accel == &t) return &table;
    }
    tables.push_back(AccelTable{&t});
    return &tables.back();
  }
  return nullptr;
}

// A key-down whose key and Shift, Ctrl and Alt states match a row becomes
// that row's command, sent to the window procedure at once. Each modifier
// must be held exactly when the row names it: Ctrl+Shift+N is not Ctrl+N.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  if (table == nullptr || table->accel == nullptr || msg == nullptr || !live_window(window)) return 0;
  if (msg->message != WM_KEYDOWN) return 0;
  int held = (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
             (GetKeyState(VK_MENU) < 0 ? FALT : 0);
  const AccelTemplate& t = *table->accel;
  for (int i = 0; i < t.count; ++i) {
    const AccelTemplateRow& row = t.rows[i];
    if (!(row.flags & FVIRTKEY) || static_cast<WPARAM>(row.key) != msg->wParam) continue;
    if ((row.flags & (FSHIFT | FCONTROL | FALT)) != held) continue;
    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(row.command), MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// 5. Timers
// ---------------------------------------------------------------------------

namespace {

TimerState* find_timer(HWND window, UINT id) {
  for (TimerState& timer : layer().timers) {
    if (timer.window == window && timer.id == id) return &timer;
  }
  return nullptr;
}

void stop(TimerState& timer) {
  timer.running = false;
  timer.due = false;
  delete timer.qtimer;
  timer.qtimer = nullptr;
  auto& queue = layer().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [&](const MSG& m) {
                               return m.message == WM_TIMER && m.hwnd == timer.window &&
                                      m.wParam == static_cast<WPARAM>(timer.id);
                             }),
              queue.end());
}

}  // namespace

// Setting a running timer again replaces it (a new interval from now). The
// backend runs it: under the scripted one there is no clock, and
// platform_test::fire_timer ticks it.
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc) {
  if (!live_window(window)) return 0;
  if (id == 0) id = 1;
  TimerState* timer = find_timer(window, id);
  if (timer == nullptr) {
    layer().timers.push_back(TimerState{});
    timer = &layer().timers.back();
    timer->window = window;
    timer->id = id;
  } else {
    stop(*timer);
  }
  timer->interval = std::max(milliseconds, 1u);
  timer->proc = proc;
  timer->running = true;
  backend().start_timer(*timer);
  return id;
}

// The toolkit's timer marks the tick due; GetMessage makes the message when
// it is taken, so ticks never pile up.
void start_toolkit_timer(TimerState& timer) {
  if (qApp == nullptr) return;
  timer.qtimer = new QTimer();
  timer.qtimer->setTimerType(Qt::PreciseTimer);
  TimerState* state = &timer;
  QObject::connect(timer.qtimer, &QTimer::timeout, timer.qtimer, [state] { state->due = true; });
  timer.qtimer->start(static_cast<int>(std::min(timer.interval, 0x7FFFFFFFu)));
}

BOOL KillTimer(HWND window, UINT id) {
  TimerState* timer = find_timer(window, id);
  if (timer == nullptr || !timer->running) return FALSE;
  stop(*timer);
  return TRUE;
}

void kill_window_timers(Window* window) {
  for (TimerState& timer : layer().timers) {
    if (timer.window == window && timer.running) stop(timer);
  }
}

// ---------------------------------------------------------------------------
// 6. Key input and key state
// ---------------------------------------------------------------------------

// One key event as the keyboard gives it. Alt, keys while Alt is held and
// F10 are system keys. lParam carries what the window system puts there:
// repeat count 1, the scan code, Alt held (bit 29), the key already down
// (bit 30) and a release (bit 31).
void input_key(int vk, bool down, bool auto_repeat, int scan_code) {
  if (vk <= 0 || vk > 255) return;
  // A modal dialog has the keyboard: the main window gets none of its keys.
  if (layer().open_dialog != nullptr) {
    if (down) dialog_key(vk);
    return;
  }
  Window* window = main_window_of_layer();
  if (window == nullptr) return;
  auto& keys = layer().input_keys;
  bool alt = keys[VK_MENU];
  bool system = vk == static_cast<int>(VK_MENU) || vk == static_cast<int>(VK_F10) || alt;
  bool was_down = keys[static_cast<size_t>(vk)] || auto_repeat;
  keys[static_cast<size_t>(vk)] = down;
  DWORD bits = 1u | (static_cast<DWORD>(scan_code & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  if (was_down || !down) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  post(window, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(bits));
}

// Keys held while the keyboard went elsewhere (another window, the menu, a
// dialog) are released here, so that a stale Alt or Ctrl does not turn
// every later key into a system key or an accelerator.
void release_held_keys() {
  for (int vk = 1; vk < 256; ++vk) {
    if (layer().input_keys[static_cast<size_t>(vk)]) input_key(vk, false, false, 0);
  }
}

short GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return layer().key_state[static_cast<size_t>(vk)] ? static_cast<short>(0x8000) : 0;
}
