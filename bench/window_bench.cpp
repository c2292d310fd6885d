// Measures a program in its real window on an X display: how long a key
// takes to reach the screen and to finish there, the CPU it costs, how long
// a resize takes to redraw, and the resident memory at each size.
//
//   zorvanta-window-bench [OPTIONS] -- COMMAND [ARGS...]
//
//   --sizes WxH,...     client sizes to measure at, in this order
//   --base WxH          the size each resize starts from (default 640x480)
//   --resizes N         resize rounds per size (default 5)
//   --prelude KEYS      keys pressed once the window is up (blank-separated)
//   --wrong KEYS        keys that never match, pressed in turn (default q)
//   --wrong-keys N      wrong keys per size, pressed and released (default 30)
//   --try KEYS          the keys a right key is looked for among
//   --right-keys N      right keys per size (default 0)
//   --right-sizes WxH,… the sizes right keys are looked for at (default all)
//   --settle-ms N       wait before the memory is read (default 1000)
//   --quiet-ms N        the quiet that ends a response (default 100)
//   --hold-ms N         a wrong key is released N ms after its press
//                       (default 0: once the press's response is over)
//   --rate-keys N       then N wrong keys at a steady rate, as a person
//                       types, for the CPU they cost (default 0: none)
//   --rate-hz N         that rate in keys a second (default 25); each key
//                       is released half way to the next
//
// Keys are X key names: a lower-case letter, a digit, "space", "f10",
// "escape" or "return".
//
// The program is started, its first top-level window waited for, given the
// keyboard and watched with the DAMAGE extension; keys are sent with XTEST.
// Latency is the time from sending an event to the first damage of the
// window; "done" is the last damage before QUIET_MS of quiet. The client
// area is the window between its menu bar and its status bar, found as the
// lowest run of white rows in the window's left column. CPU is the program's own
// (all its threads, /proc/PID/task/*/schedstat) from the press to the end of
// the release. A press that damages more than a few keys' area is a right
// key (the guide moved on); one that repaints most of the window left the
// drill for a message, and a Space brings it back. The keys at a steady
// rate are not waited on: their CPU runs from the first press until the
// window is quiet after the last release, timer work included, divided by
// their number.
//
// Prints one sample a line on stdout, "SIZE METRIC VALUE" (SIZE is WxH, or
// "-" for the start), times in milliseconds and memory in KiB:
//   - first_window_ms, - menu_rows, - status_rows (the bars around the
//     client area)
//   WxH resize_done_ms, WxH rss_kib
//   WxH wrong_down_first_ms, wrong_down_done_ms, wrong_up_first_ms,
//       wrong_up_done_ms, wrong_cpu_ms (press and release together),
//       wrong_px (the pixels the window's damage covered on the press and
//       the release together)
//   WxH right_... the same for right keys
//   WxH rate_cpu_ms (CPU per key at the steady rate)
// A response with no damage at all is -1. Exit status 1 when the program
// showed no window, 2 on wrong use or without a display.
//
// Sections:
//   1. Clock, processes, CPU and memory
//   2. The X connection: events, damage, keys
//   3. Measurements
//   4. Options and main
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "measure.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Clock, processes, CPU and memory
// ---------------------------------------------------------------------------

using clock_type = std::chrono::steady_clock;
int QUIET_MS = 100;  // --quiet-ms
constexpr int FIRST_WINDOW_TIMEOUT_MS = 30000;
int NOTHING_CAME_MS = 300;  // no damage at all after an event: 3 x --quiet-ms, at least 300
constexpr int SETTLE_LIMIT_MS = 60000;

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

long rss_kib(pid_t root) {
  return memory_of(root).rss_kib;
}

// ---------------------------------------------------------------------------
// 2. The X connection: events, damage, keys
// ---------------------------------------------------------------------------

struct damage_seen {
  double at_ms;  // since the event that was sent
  xcb_rectangle_t area;
};

// What followed one event: every damage until QUIET_MS passed without one.
struct response {
  std::vector<damage_seen> damage;
  bool any() const { return !damage.empty(); }
  double first_ms() const { return damage.empty() ? -1 : damage.front().at_ms; }
  double done_ms() const { return damage.empty() ? -1 : damage.back().at_ms; }
  long long area() const {
    long long sum = 0;
    for (const damage_seen& d : damage) sum += static_cast<long long>(d.area.width) * d.area.height;
    return sum;
  }
};

class display {
 public:
  bool open() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (damage == nullptr || !damage->present || xtest == nullptr || !xtest->present) return false;
    damage_event_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, screen_->root,
                                                                        XCB_CW_EVENT_MASK, &mask));
    load_keymap();
    return true;
  }
  ~display() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }
  int fd() const { return xcb_get_file_descriptor(connection_); }

  xcb_window_t wait_for_window(pid_t pid) {
    return wait_for_first_map(connection_, pid, std::chrono::milliseconds(FIRST_WINDOW_TIMEOUT_MS));
  }

  // Watches the window's damage and gives it the keyboard.
  void watch(xcb_window_t window) {
    window_ = window;
    xcb_damage_damage_t damage = xcb_generate_id(connection_);
    xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, window, 10, 10, 0);
    xcb_flush(connection_);
  }

  // Every damage from now until QUIET_MS without one (or NOTHING_CAME_MS
  // when none comes at all), timed from `start`.
  response collect(clock_type::time_point start) { return collect(start, QUIET_MS, NOTHING_CAME_MS); }
  response collect(clock_type::time_point start, int quiet_ms, int nothing_ms) {
    response r;
    clock_type::time_point last = start;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if (event->response_type == damage_event_) {
          auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
          if (notify->drawable == window_) {
            last = clock_type::now();
            r.damage.push_back(
                {std::chrono::duration<double, std::milli>(last - start).count(), notify->area});
          }
        }
        free(event);
      }
      if (xcb_connection_has_error(connection_)) return r;
      double limit = r.any() ? quiet_ms : nothing_ms;
      double left = limit - std::chrono::duration<double, std::milli>(clock_type::now() - last).count();
      if (left <= 0) return r;
      pollfd watch{fd(), POLLIN, 0};
      ::poll(&watch, 1, std::max(1, static_cast<int>(left)));
    }
  }

  // Every damage until `ms` after `start`.
  response collect_for(clock_type::time_point start, int ms) {
    response r;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if (event->response_type == damage_event_) {
          auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
          if (notify->drawable == window_) r.damage.push_back({ms_since(start), notify->area});
        }
        free(event);
      }
      double left = ms - ms_since(start);
      if (left <= 0 || xcb_connection_has_error(connection_)) return r;
      pollfd watch{fd(), POLLIN, 0};
      ::poll(&watch, 1, std::max(1, static_cast<int>(left)));
    }
  }

  // Waits until the window has been quiet for QUIET_MS (at most
  // SETTLE_LIMIT_MS).
  void settle() {
    auto start = clock_type::now();
    while (ms_since(start) < SETTLE_LIMIT_MS) {
      response r = collect(clock_type::now(), QUIET_MS, QUIET_MS);
      if (!r.any()) return;
    }
  }

  bool key_known(const std::string& name) const { return keycode(name) != 0; }

  // Every damage that has come, without waiting.
  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
  }

  clock_type::time_point send_key(const std::string& name, bool down) {
    xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(name), XCB_CURRENT_TIME,
                        screen_->root, 0, 0, 0);
    auto sent = clock_type::now();
    xcb_flush(connection_);
    return sent;
  }

  clock_type::time_point resize(int width, int height) {
    const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    auto sent = clock_type::now();
    xcb_flush(connection_);
    return sent;
  }

  bool geometry(int& width, int& height) {
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    if (g == nullptr) return false;
    width = g->width;
    height = g->height;
    free(g);
    return true;
  }

  // The rows of the window that are not the client area: a menu bar above
  // it and a status bar below it. The window's column x = 1 is white in the
  // client area (both programs leave a white margin there) and not in a
  // bar, so the client area is the lowest run of white rows in that column.
  struct frame_rows {
    int above = 0, below = 0;
  };
  frame_rows rows_around_client() {
    frame_rows rows;
    int width, height;
    if (!geometry(width, height) || width < 2) return rows;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 1, 0, 1,
                                          static_cast<uint16_t>(height), ~0u),
                            nullptr);
    if (image == nullptr) return rows;
    const int length = xcb_get_image_data_length(image);
    const uint8_t* data = xcb_get_image_data(image);
    const int bytes_per_row = height > 0 ? length / height : 0;
    auto white = [&](int y) {
      const uint8_t* p = data + static_cast<ptrdiff_t>(y) * bytes_per_row;
      return (p[0] & p[1] & p[2]) == 0xFF;
    };
    if (bytes_per_row >= 3) {
      int bottom = height;  // one past the client area's last row
      while (bottom > 0 && !white(bottom - 1)) --bottom;
      int top = bottom;
      while (top > 0 && white(top - 1)) --top;
      rows.above = top;
      rows.below = height - bottom;
    }
    free(image);
    return rows;
  }

 private:
  void load_keymap() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    min_keycode_ = setup->min_keycode;
    int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr);
    if (map == nullptr) return;
    per_code_ = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
    free(map);
  }
  xcb_keycode_t keycode(const std::string& name) const {
    xcb_keysym_t wanted = 0;
    if (name == "space") {
      wanted = ' ';
    } else if (name == "f10") {
      wanted = 0xffc7;  // XK_F10
    } else if (name == "escape") {
      wanted = 0xff1b;  // XK_Escape
    } else if (name == "return") {
      wanted = 0xff0d;  // XK_Return
    } else if (name.size() == 1 && (std::islower(static_cast<unsigned char>(name[0])) ||
                                    std::isdigit(static_cast<unsigned char>(name[0])))) {
      wanted = static_cast<unsigned char>(name[0]);
    }
    if (wanted == 0 || per_code_ == 0) return 0;
    for (size_t i = 0; i < keysyms_.size(); i += per_code_) {
      if (keysyms_[i] == wanted) return static_cast<xcb_keycode_t>(min_keycode_ + i / per_code_);
    }
    return 0;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
  uint8_t damage_event_ = 0;
  int min_keycode_ = 0, per_code_ = 0;
  std::vector<xcb_keysym_t> keysyms_;
};

// ---------------------------------------------------------------------------
// 3. Measurements
// ---------------------------------------------------------------------------

struct size {
  int width = 0, height = 0;
};

struct options {
  std::vector<size> sizes;
  std::vector<size> right_sizes;
  size base{640, 480};
  int resizes = 5;
  std::vector<std::string> prelude;
  std::vector<std::string> wrong{"q"};
  int wrong_keys = 30;
  std::vector<std::string> tries;
  int right_keys = 0;
  int settle_ms = 1000;
  int hold_ms = 0;  // 0: the release follows the press's quiet
  int rate_keys = 0;
  int rate_hz = 25;
  char** command = nullptr;
};

class session {
 public:
  session(display& x, pid_t pid, const options& o) : x_(x), pid_(pid), o_(o) {}

  void set_client(size s) {
    x_.resize(s.width, s.height + frame_.above + frame_.below);
    x_.settle();
  }

  void find_client() { frame_ = x_.rows_around_client(); }
  int menu_rows() const { return frame_.above; }
  int status_rows() const { return frame_.below; }

  void press_and_settle(const std::string& key) {
    x_.send_key(key, true);
    x_.settle();
    x_.send_key(key, false);
    x_.settle();
  }

  // From the base size to the size: until the redraw is done.
  std::vector<double> resize_rounds(size s) {
    std::vector<double> done;
    if (s.width == o_.base.width && s.height == o_.base.height) {
      set_client(s);
      return done;
    }
    for (int round = 0; round < o_.resizes; ++round) {
      set_client(o_.base);
      auto sent = x_.resize(s.width, s.height + frame_.above + frame_.below);
      response r = x_.collect(sent);
      done.push_back(r.done_ms());
      x_.settle();
    }
    if (o_.resizes <= 0) set_client(s);
    return done;
  }

  struct key_figures {
    std::vector<double> down_first, down_done, up_first, up_done, cpu_ms, pixels;
  };

  key_figures wrong_keys() {
    key_figures f;
    for (int i = 0; i < o_.wrong_keys; ++i) {
      x_.settle();
      long long cpu_before = cpu_ns(pid_);
      const std::string& key = o_.wrong[static_cast<size_t>(i) % o_.wrong.size()];
      auto pressed = x_.send_key(key, true);
      response down = o_.hold_ms > 0 ? x_.collect_for(pressed, o_.hold_ms) : x_.collect(pressed);
      response up = x_.collect(x_.send_key(key, false));
      long long cpu_after = cpu_ns(pid_);
      f.down_first.push_back(down.first_ms());
      f.down_done.push_back(down.done_ms());
      f.up_first.push_back(up.first_ms());
      f.up_done.push_back(up.done_ms());
      f.cpu_ms.push_back(static_cast<double>(cpu_after - cpu_before) / 1e6);
      f.pixels.push_back(static_cast<double>(down.area() + up.area()));
    }
    return f;
  }

  // The wrong keys at a steady rate: each pressed at its time, released
  // half a period later, the damage taken as it comes so that the server
  // never waits on us. CPU per key, or nothing when there are none.
  std::vector<double> keys_at_rate() {
    if (o_.rate_keys <= 0 || o_.rate_hz <= 0) return {};
    x_.settle();
    const auto period = std::chrono::microseconds(1000000 / o_.rate_hz);
    const long long cpu_before = cpu_ns(pid_);
    const auto start = clock_type::now();
    for (int i = 0; i < o_.rate_keys; ++i) {
      const std::string& key = o_.wrong[static_cast<size_t>(i) % o_.wrong.size()];
      const auto press_at = start + i * period;
      std::this_thread::sleep_until(press_at);
      x_.send_key(key, true);
      std::this_thread::sleep_until(press_at + period / 2);
      x_.send_key(key, false);
      x_.drain();
    }
    x_.settle();
    const long long cpu_after = cpu_ns(pid_);
    return {static_cast<double>(cpu_after - cpu_before) / 1e6 / o_.rate_keys};
  }

  // Tries the keys in turn; a press whose damage covers more than four keys
  // is a right one.
  key_figures right_keys(size s) {
    key_figures f;
    const long long key_area = static_cast<long long>(s.width / 17) * (s.height / 12);
    const long long client_area = static_cast<long long>(s.width) * s.height;
    int tries = 0;
    size_t next = 0;
    while (static_cast<int>(f.down_done.size()) < o_.right_keys && tries < 40 * o_.right_keys &&
           !o_.tries.empty()) {
      const std::string& key = o_.tries[next];
      next = (next + 1) % o_.tries.size();
      ++tries;
      x_.settle();
      long long cpu_before = cpu_ns(pid_);
      response down = x_.collect(x_.send_key(key, true));
      response up = x_.collect(x_.send_key(key, false));
      long long cpu_after = cpu_ns(pid_);
      if (down.area() > client_area / 2) {
        press_and_settle("space");  // a message: back to the drill
        continue;
      }
      if (down.area() <= 4 * key_area) continue;
      f.down_first.push_back(down.first_ms());
      f.down_done.push_back(down.done_ms());
      f.up_first.push_back(up.first_ms());
      f.up_done.push_back(up.done_ms());
      f.cpu_ms.push_back(static_cast<double>(cpu_after - cpu_before) / 1e6);
      f.pixels.push_back(static_cast<double>(down.area() + up.area()));
      next = 0;  // the next key is looked for from the start again
    }
    return f;
  }

  long memory_kib() {
    std::this_thread::sleep_for(std::chrono::milliseconds(o_.settle_ms));
    return rss_kib(pid_);
  }

 private:
  display& x_;
  pid_t pid_;
  const options& o_;
  display::frame_rows frame_;
};

void print_samples(const size& at, const char* metric, const std::vector<double>& values) {
  for (double v : values) std::printf("%dx%d %s %.3f\n", at.width, at.height, metric, v);
}

void print_keys(const size& at, const char* kind, const session::key_figures& f) {
  const std::pair<const char*, const std::vector<double>*> metrics[] = {
      {"down_first_ms", &f.down_first}, {"down_done_ms", &f.down_done}, {"up_first_ms", &f.up_first},
      {"up_done_ms", &f.up_done},       {"cpu_ms", &f.cpu_ms},          {"px", &f.pixels},
  };
  for (const auto& [name, values] : metrics)
    print_samples(at, (std::string(kind) + "_" + name).c_str(), *values);
}

// ---------------------------------------------------------------------------
// 4. Options and main
// ---------------------------------------------------------------------------

bool parse_size(const std::string& text, size& s) {
  return std::sscanf(text.c_str(), "%dx%d", &s.width, &s.height) == 2 && s.width > 0 && s.height > 0;
}

bool parse_sizes(const std::string& text, std::vector<size>& out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    size s;
    if (!parse_size(item, s)) return false;
    out.push_back(s);
  }
  return !out.empty();
}

std::vector<std::string> words(const std::string& text) {
  std::stringstream in(text);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

bool parse(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      o.command = argv + i + 1;
      return i + 1 < argc && !o.sizes.empty();
    }
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    bool ok = true;
    if (a == "--sizes") {
      ok = parse_sizes(v, o.sizes);
    } else if (a == "--right-sizes") {
      ok = parse_sizes(v, o.right_sizes);
    } else if (a == "--base") {
      ok = parse_size(v, o.base);
    } else if (a == "--resizes") {
      o.resizes = std::atoi(v.c_str());
    } else if (a == "--prelude") {
      o.prelude = words(v);
    } else if (a == "--wrong") {
      o.wrong = words(v);
    } else if (a == "--wrong-keys") {
      o.wrong_keys = std::atoi(v.c_str());
    } else if (a == "--try") {
      o.tries = words(v);
    } else if (a == "--right-keys") {
      o.right_keys = std::atoi(v.c_str());
    } else if (a == "--rate-keys") {
      o.rate_keys = std::atoi(v.c_str());
    } else if (a == "--rate-hz") {
      o.rate_hz = std::atoi(v.c_str());
    } else if (a == "--hold-ms") {
      o.hold_ms = std::atoi(v.c_str());
    } else if (a == "--quiet-ms") {
      QUIET_MS = std::atoi(v.c_str());
      NOTHING_CAME_MS = std::max(300, 3 * QUIET_MS);
    } else if (a == "--settle-ms") {
      o.settle_ms = std::atoi(v.c_str());
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return false;
}

bool wanted(const std::vector<size>& among, size s) {
  if (among.empty()) return true;
  for (const size& a : among) {
    if (a.width == s.width && a.height == s.height) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: zorvanta-window-bench --sizes WxH,... [OPTIONS] -- COMMAND [ARGS...]\n");
    return 2;
  }
  display x;
  if (!x.open()) {
    std::fprintf(stderr, "zorvanta-window-bench: no X display with the DAMAGE and XTEST extensions\n");
    return 2;
  }
  for (const std::string& key : o.prelude) {
    if (!x.key_known(key)) return 2;
  }
  for (const std::string& key : o.wrong) {
    if (!x.key_known(key)) return 2;
  }
  for (const std::string& key : o.tries) {
    if (!x.key_known(key)) return 2;
  }

  const auto start = clock_type::now();
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(x.fd());
    execvp(o.command[0], o.command);
    _exit(127);
  }
  if (pid < 0) return 2;
  xcb_window_t window = x.wait_for_window(pid);
  const double first_ms = window != 0 ? ms_since(start) : -1;
  if (window == 0) {
    end_program(pid);
    std::printf("- first_window_ms -1\n");
    return 1;
  }
  x.watch(window);
  x.settle();
  session s(x, pid, o);
  for (const std::string& key : o.prelude) s.press_and_settle(key);
  s.find_client();

  std::printf("- first_window_ms %.3f\n- menu_rows %d\n- status_rows %d\n", first_ms, s.menu_rows(),
              s.status_rows());
  for (const size& at : o.sizes) {
    print_samples(at, "resize_done_ms", s.resize_rounds(at));
    print_samples(at, "rss_kib", std::vector<double>{static_cast<double>(s.memory_kib())});
    print_keys(at, "wrong", s.wrong_keys());
    if (wanted(o.right_sizes, at)) print_keys(at, "right", s.right_keys(at));
    print_samples(at, "rate_cpu_ms", s.keys_at_rate());
    std::fflush(stdout);
  }
  end_program(pid);
  return 0;
}
