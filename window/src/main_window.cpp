// The main window: start-up, the message loop, the window procedure and
// shutdown.
//
// Sections:
//   1. Start-up
//   2. The message loop and shutdown
//   3. The window procedure
#include "window/main_window.h"

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "lessons/course.h"
#include "lessons/drill_status.h"
#include "lessons/result_line.h"
#include "lessons/word_game.h"
#include "platform/sjis.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "screen/metrics.h"
#include "window/dialogs.h"
#include "window/menu.h"
#include "window/own_text_menu.h"
#include "window/records_menu.h"
#include "window/status_line.h"

namespace {

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
// Below this client area the screen's texts are no longer readable.
constexpr int MIN_CLIENT_WIDTH = 400;
constexpr int MIN_CLIENT_HEIGHT = 300;

PAINTSTRUCT paint_info;

// ---------------------------------------------------------------------------
// 1. Start-up
// ---------------------------------------------------------------------------

bool register_window_class(HINSTANCE instance) {
  WNDCLASS window_class{};
  // Every change of size repaints the whole client area.
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = MAIN_WINDOW_PROC;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIcon(instance, "iconify_icon");
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszMenuName = "MainMenu";
  window_class.lpszClassName = "zorvanta";
  return RegisterClass(&window_class) != 0;
}

// The hand pictures and the accelerators; a missing one is reported and
// start-up goes on without it.
void load_window_resources(HINSTANCE instance) {
  lefthand = LoadBitmap(instance, "lefthand");
  if (lefthand == nullptr) panic("fail to LoadBitmap(lefthand)");
  righthand = LoadBitmap(instance, "righthand");
  if (righthand == nullptr) panic("fail to LoadBitmap(righthand)");
  key_accel = LoadAccelerators(instance, "KeyAccel");
  if (key_accel == nullptr) panic("fail to LoadAccelerators()");
}

// Under the drawing, the line with the last result: there from the start,
// so that the window does not change size when the first run ends, and
// empty until the records are open.
void show_last_result() {
  SetStatusText(main_window, result_line(last_result_run()).c_str());
}

// The records database is opened, and the last result shown, once the
// window is on the screen: a new database is made and synced to the disk,
// which the first window need not wait for. The message is posted after
// ShowWindow, which returns once the window is there.
constexpr UINT WM_OPEN_RECORDS = WM_USER + 1;

// A step that opens by the records (the weak-key drill) may open with them.
void open_records() {
  records_open();
  tell_records_problem();
  show_last_result();
  update_step_menu();
}

// The help window's place and size, kept as the main window's are: handed
// to the help at start-up, written each time the help closes.
constexpr const char* HELP_PLACE_KEY = "HelpWindow";

void hand_help_its_place() {
  int x = 0, y = 0, width = 0, height = 0;
  if (read_window_place(x, y, width, height, 1, 1, HELP_PLACE_KEY))
    SetHelpPlace(RECT{x, y, x + width, y + height});
}

void keep_help_place(const RECT& place) {
  write_place(HELP_PLACE_KEY, place.left, place.top, place.right - place.left, place.bottom - place.top);
}

void prepare_drawing() {
  HDC surface = GetDC(main_window);
  init_drawing(surface);
  ReleaseDC(main_window, surface);
}

}  // namespace

int app_start(HINSTANCE instance, HINSTANCE previous, int show) {
  app_instance = instance;
  // A test may have put its own table in place before start-up.
  if (!steps_in_use()) use_course_steps();
  if (previous != nullptr) {
    MessageBox(nullptr, SJ("既にZorvantaは起動されています"), "Zorvanta", MB_OK);
    return -1;
  }
  if (!register_window_class(instance)) {
    panic("fail to register class");
    return 0;
  }
  load_window_resources(instance);
  // The outer size: frame, caption and menu bar included. Hidden until every
  // resource the first size message needs is there.
  // Where the last run left the window, else the first size.
  int x = CW_USEDEFAULT, y = 0, width = WINDOW_WIDTH, height = WINDOW_HEIGHT;
  read_window_place(x, y, width, height, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
  main_window = CreateWindow("zorvanta", "Zorvanta", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                             nullptr, instance, nullptr);
  if (main_window == nullptr) {
    panic("fail to CreateWindow");
    return 0;
  }
  build_step_menu();
  load_settings(main_window);
  hand_help_its_place();
  SetStatusText(main_window, "");
  prepare_drawing();
  init_for_dialog(instance);
  show_resume_screen();
  ShowWindow(main_window, read_window_maximized() ? SW_SHOWMAXIMIZED : show);
  UpdateWindow(main_window);
  PostMessage(main_window, WM_OPEN_RECORDS, 0, 0);
  return GO_ON_TO_LOOP;
}

// ---------------------------------------------------------------------------
// 2. The message loop and shutdown
// ---------------------------------------------------------------------------

// A run that ended in this message is written once the message has been
// handled, after the key that ended it is on the screen.
void dispatch_one(MSG& msg) {
  // No character translation: the lessons work on key codes only.
  if (!TranslateAccelerator(main_window, key_accel, &msg)) DispatchMessage(&msg);
  if (commit_records()) {
    show_last_result();
    update_step_menu();
    tell_statistics_window();
  }
}

int app_message_loop() {
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0) > 0) dispatch_one(msg);
  return static_cast<int>(msg.wParam);
}

void app_shutdown() {
  if (lefthand != nullptr) DeleteObject(lefthand);
  if (righthand != nullptr) DeleteObject(righthand);
  lefthand = nullptr;
  righthand = nullptr;
  delete_drawing_objects();
  delete_memory_dc();
  stop_timer();
  close_statistics_window_if_open();
  close_own_text_window_if_open();
  records_close();
  tell_records_problem();
  free_dialog_procs();
  close_word_list();
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* /*command_line*/, int show) {
  int started = app_start(instance, previous, show);
  if (started != GO_ON_TO_LOOP) return started;
  int exit_code = app_message_loop();
  app_shutdown();
  return exit_code;
}

// ---------------------------------------------------------------------------
// 3. The window procedure
// ---------------------------------------------------------------------------

namespace {

// Every event but the paint gets a fresh window surface, released right
// after the handler; these requests are not checked.
void call_with_window_surface(HWND window, int event, int key) {
  HDC surface = GetDC(window);
  call_current_step(surface, event, key);
  ReleaseDC(window, surface);
}

void on_size(HWND window, LPARAM lParam) {
  client_width = LOWORD(lParam);
  client_height = HIWORD(lParam);
  HDC surface = GetDC(window);
  if (surface == nullptr) panic("fail to GetDC");
  release_metrics_resources();
  compute_metrics(surface, client_width, client_height);
  if (!ReleaseDC(window, surface)) panic("fail to ReleaseDC");
  window_resized = true;
  size_status_line(window);
}

void on_paint(HWND window, WPARAM wParam) {
  HDC surface = BeginPaint(window, &paint_info);
  if (surface == nullptr) {
    panic("fail to BeginPaint");
  } else {
    call_current_step(surface, EV_PAINT, static_cast<int>(wParam));
  }
  EndPaint(window, &paint_info);
  window_resized = false;
}

void on_key_down(HWND window, int key) {
  // Ctrl's own key-down never reaches the lessons, and neither does an
  // auto-repeat: it carries the code of the key already passed on.
  if (key == static_cast<int>(VK_CONTROL) || key == last_key_down) return;
  forget_drill_result();
  call_with_window_surface(window, EV_KEYDOWN, key);
  last_key_down = key;
}

void on_key_up(HWND window, int key) {
  call_with_window_surface(window, EV_KEYUP, key);
  last_key_down = 0;
}

void on_command(HWND window, WPARAM wParam) {
  forget_drill_result();
  HDC surface = GetDC(window);
  do_command(surface, static_cast<int>(LOWORD(static_cast<LPARAM>(wParam))), app_instance, window);
  ReleaseDC(window, surface);
}

LRESULT handle_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT};
      return 0;
    }
    case WM_CLOSE:
      // The place and size for the next start, while the window is there.
      write_window_place(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SIZE:
      on_size(window, lParam);
      return 0;
    case WM_PAINT:
      on_paint(window, wParam);
      return 0;
    case WM_KEYDOWN:
      on_key_down(window, static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      on_key_up(window, static_cast<int>(wParam));
      return 0;
    case WM_COMMAND:
      on_command(window, wParam);
      return 0;
    case WM_TIMER:
      call_with_window_surface(window, EV_TIMER, static_cast<int>(wParam));
      return 0;
    case WM_OPEN_RECORDS:
      open_records();
      return 0;
    case WM_HELPCLOSED:
      keep_help_place(*reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

// The drills' count follows every key, tick and command, and the paint
// that starts a timed run's countdown.
LRESULT MAIN_WINDOW_PROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = handle_message(window, message, wParam, lParam);
  if (message == WM_KEYDOWN || message == WM_TIMER || message == WM_COMMAND || message == WM_PAINT)
    show_drill_status(window);
  return result;
}
