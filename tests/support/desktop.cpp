// The virtual screen is Xvfb on a display number it picks itself; openbox,
// when asked for, counts as running once it has claimed the screen. The
// pictures and the Close message go through a connection of our own.
#include "support/desktop.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// Absolute paths, so PATH plays no part: available() tests the very files that the constructor and
// xdotool() launch.
constexpr const char* XVFB = "/usr/bin/Xvfb";
constexpr const char* XDOTOOL = "/usr/bin/xdotool";
constexpr const char* OPENBOX = "/usr/bin/openbox";

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Empty lines are dropped, so output of nothing or of a bare newline gives an empty list, and
// "123\n" gives just {"123"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request itself fails. Each call waits for the server's answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return value;
}

// A connection to the screen, closed when it goes.
struct connection {
  // xcb_connect returns an object even when it cannot reach the display, so failure shows only
  // through ok(), and the destructor has to disconnect in either case. Call root() only after ok()
  // has held.
  explicit connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
  ~connection() { xcb_disconnect(c); }
  bool ok() const { return xcb_connection_has_error(c) == 0; }
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
  xcb_connection_t* c;
};

// Whether a window manager has claimed the screen, as the EWMH asks it to.
bool window_manager_runs(const std::string& display) {
  connection x(display);
  if (!x.ok()) return false;
  // One 32-bit unit is enough, since only the presence of the property counts; the window it names
  // is not looked at.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x.c, xcb_get_property(x.c, 0, x.root(), atom(x.c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  bool claimed = reply != nullptr && xcb_get_property_value_length(reply) > 0;
  free(reply);
  return claimed;
}

}  // namespace

installed_prefix::installed_prefix() {
  process_options o;
  o.stdout_path = dir_.file("install-output.txt");
  child_process install =
      child_process::start({ZV_CMAKE, "--install", ZV_BUILD_DIR, "--prefix", dir_.path()}, o);
  // A status other than 0 leaves installed_ false; the installer's output stays in
  // install-output.txt inside the prefix.
  installed_ = install.wait(60) == 0;
}

bool virtual_screen::available(window_manager manager) {
  return access(XVFB, X_OK) == 0 && access(XDOTOOL, X_OK) == 0 &&
         (manager == window_manager::none || access(OPENBOX, X_OK) == 0);
}

// display_ is set as the very last step, so each early return (no number, no connection, no window
// manager) leaves started() false. The order matters: the display number, then the connection that
// keeps the server alive, then openbox, which needs both.
virtual_screen::virtual_screen(window_manager manager) {
  process_options o;
  o.stdout_path = scratch_.file("display.txt");
  // With -displayfd 1 the server writes the number of the free display it found to its stdout,
  // here display.txt, once it is ready for clients.
  server_ =
      child_process::start({XVFB, "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, o);
  std::string number;
  // The newline marks the number as complete: without waiting for it, a file read halfway could
  // give "1" for display 12. The sleeps alone allow 400 x 25 ms = 10 seconds.
  for (int i = 0; i < 400 && number.find('\n') == std::string::npos; ++i) {
    sleep_ms(25);
    number = read_file(o.stdout_path);
  }
  if (number.find('\n') == std::string::npos) return;
  std::string display = ":" + number.substr(0, number.find('\n'));
  auto held = std::make_shared<connection>(display);
  if (!held->ok()) return;
  // The pointer is a shared_ptr<void>, yet it still runs the connection's own destructor, so the
  // header needs nothing from xcb.
  keep_alive_ = held;
  if (manager == window_manager::openbox) {
    process_options wm;
    // The scratch folder stands in for the home and configuration folders, so the settings of
    // whoever runs the tests do not change how openbox behaves.
    wm.env = {{"DISPLAY", display}, {"HOME", scratch_.path()}, {"XDG_CONFIG_HOME", scratch_.file("config")}};
    wm.stderr_path = scratch_.file("openbox-errors.txt");
    manager_ = child_process::start({OPENBOX, "--sm-disable"}, wm);
    bool claimed = false;
    // Ends early when openbox exits, rather than sleeping through all 400 rounds.
    for (int i = 0; i < 400 && !claimed && manager_.running(); ++i) {
      sleep_ms(25);
      claimed = window_manager_runs(display);
    }
    if (!claimed) return;
  }
  display_ = display;
}

// Each call has its own output folder, so one call never reads what another printed. The output is
// read only after the wait, and also when the status is not 0.
int virtual_screen::xdotool(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<std::string> argv{XDOTOOL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  process_options o;
  o.env = {{"DISPLAY", display_}};
  temp_dir out;
  o.stdout_path = out.file("out.txt");
  int status = child_process::start(argv, o).wait(30);
  if (output != nullptr) *output = read_file(o.stdout_path);
  return status;
}

void virtual_screen::keys(const std::vector<std::string>& chords, int pause_ms) const {
  for (const std::string& chord : chords) {
    // --clearmodifiers keeps a modifier that is still held down from joining the chord. Each chord
    // is a process of its own, and its exit status is not passed on.
    xdotool({"key", "--clearmodifiers", chord});
    sleep_ms(pause_ms);
  }
}

// The status of xdotool is ignored, here and in windows_of: a search that fails and prints nothing
// looks the same as one without a match.
std::vector<std::string> virtual_screen::windows_named(const std::string& pattern) const {
  std::string found;
  xdotool({"search", "--onlyvisible", "--name", pattern}, &found);
  return lines_of(found);
}

std::vector<std::string> virtual_screen::windows_of(int pid) const {
  std::string found;
  xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &found);
  return lines_of(found);
}

bool virtual_screen::becomes_active(const std::string& window) const {
  for (int i = 0; i < 100; ++i) {
    std::string active;
    xdotool({"getactivewindow"}, &active);
    // The whole output must be this one id, compared as text, so `window` has to be written the
    // way xdotool prints it, in decimal.
    if (lines_of(active) == std::vector<std::string>{window}) return true;
    sleep_ms(50);
  }
  return false;
}

// The size comes from client_place first, because the server refuses an image request that reaches
// beyond the window. A width of 0 there means the window could not be read, and the empty picture
// is returned.
picture virtual_screen::grab(const std::string& window) const {
  picture shot;
  const screen_rect place = client_place(window);
  connection x(display_);
  if (!x.ok() || place.width == 0) return shot;
  auto id = static_cast<xcb_window_t>(std::stoul(window));
  int width = place.width, height = place.height;
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(x.c,
                          xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                        static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                          nullptr);
  if (image == nullptr) return shot;
  // A 24-bit screen of Xvfb: four bytes a pixel, blue first.
  const uint8_t* bytes = xcb_get_image_data(image);
  // Holds only for four bytes a pixel without row padding: 300 x 200 must give 240000 bytes. Any
  // other layout leaves the picture empty.
  if (xcb_get_image_data_length(image) == width * height * 4) {
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(shot.pixels.data(), bytes, shot.pixels.size() * 4);
    // The fourth byte of a pixel carries no colour; clearing it lets two pictures be compared with
    // ==.
    for (unsigned& p : shot.pixels) p &= 0xFFFFFFu;
  }
  free(image);
  return shot;
}

screen_rect virtual_screen::client_place(const std::string& window) const {
  screen_rect place;
  connection x(display_);
  if (!x.ok()) return place;
  auto id = static_cast<xcb_window_t>(std::stoul(window));
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, id), nullptr);
  // The geometry's own x and y count from the parent, which is the frame once a window manager has
  // put the window into one. Translating the window's point 0,0 to the root gives the place on the
  // screen.
  xcb_translate_coordinates_reply_t* at =
      xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, id, x.root(), 0, 0), nullptr);
  // Both answers are needed; if the window goes away between the two requests, the result stays
  // all 0 rather than half filled.
  if (geometry != nullptr && at != nullptr) place = {at->dst_x, at->dst_y, geometry->width, geometry->height};
  free(geometry);
  free(at);
  return place;
}

namespace {

// Four numbers of a window's property, none when it has not got them.
std::vector<uint32_t> cardinals(const connection& x, xcb_window_t window, const char* name) {
  std::vector<uint32_t> numbers;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x.c, xcb_get_property(x.c, 0, window, atom(x.c, name), XCB_ATOM_CARDINAL, 0, 4), nullptr);
  // Four 32-bit numbers are 16 bytes. A property that is absent, of another type or shorter fails
  // this test; of a longer one only the first four numbers are fetched.
  if (reply != nullptr && xcb_get_property_value_length(reply) == 16) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    numbers.assign(values, values + 4);
  }
  free(reply);
  return numbers;
}

}  // namespace

// Without the extents, as when no window manager runs, this equals client_place. Example: a client
// area at 100,100 of 300 x 200 with extents 1, 1, 20, 1 gives 99,80 and 302 x 221.
screen_rect virtual_screen::frame_place(const std::string& window) const {
  screen_rect place = client_place(window);
  connection x(display_);
  if (!x.ok()) return place;
  // Left, right, top, bottom.
  std::vector<uint32_t> extents =
      cardinals(x, static_cast<xcb_window_t>(std::stoul(window)), "_NET_FRAME_EXTENTS");
  if (extents.size() != 4) return place;
  int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]),
      top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
  return {place.x - left, place.y - top, place.width + left + right, place.height + top + bottom};
}

screen_rect virtual_screen::free_area() const {
  connection x(display_);
  if (!x.ok()) return {};
  // The property holds four numbers for each virtual desktop, so this is the area of the first
  // one.
  std::vector<uint32_t> area = cardinals(x, x.root(), "_NET_WORKAREA");
  if (area.size() == 4)
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
            static_cast<int>(area[3])};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
  return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
}

namespace {

// A client message about the window, of four numbers, sent to `target` (the
// window itself or the root window) with that event mask. Checked: once the
// answer is back, the server has passed the message on.
bool send_client_message(const connection& x, xcb_window_t target, uint32_t mask, const std::string& window,
                         xcb_atom_t type, std::array<uint32_t, 4> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  // The window the message is about, which need not be the one it is sent to: set_maximized sends
  // to the root window and names the window here.
  event.window = static_cast<xcb_window_t>(std::stoul(window));
  event.type = type;
  for (size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  xcb_generic_error_t* error = xcb_request_check(
      x.c, xcb_send_event_checked(x.c, 0, target, mask, reinterpret_cast<const char*>(&event)));
  free(error);
  return error == nullptr;
}

// Values the EWMH fixes for the first number of a _NET_WM_STATE message, and below for its last,
// which says who is asking.
constexpr uint32_t NET_WM_STATE_REMOVE = 0, NET_WM_STATE_ADD = 1;
constexpr uint32_t ASKED_BY_AN_APPLICATION = 1;

}  // namespace

bool virtual_screen::close(const std::string& window) const {
  connection x(display_);
  if (!x.ok()) return false;
  // With an empty event mask the server delivers the message to the client that created the
  // window, so the program gets it directly, with or without a window manager.
  return send_client_message(x, static_cast<xcb_window_t>(std::stoul(window)), XCB_EVENT_MASK_NO_EVENT,
                             window, atom(x.c, "WM_PROTOCOLS"),
                             {atom(x.c, "WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0});
}

// The request of the EWMH: a message to the root window naming the window.
bool virtual_screen::set_maximized(const std::string& window, bool maximized) const {
  connection x(display_);
  if (!x.ok()) return false;
  return send_client_message(
      x, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
      atom(x.c, "_NET_WM_STATE"),
      {maximized ? NET_WM_STATE_ADD : NET_WM_STATE_REMOVE, atom(x.c, "_NET_WM_STATE_MAXIMIZED_VERT"),
       atom(x.c, "_NET_WM_STATE_MAXIMIZED_HORZ"), ASKED_BY_AN_APPLICATION});
}

bool virtual_screen::maximized(const std::string& window) const {
  connection x(display_);
  if (!x.ok()) return false;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(x.c,
                             xcb_get_property(x.c, 0, static_cast<xcb_window_t>(std::stoul(window)),
                                              atom(x.c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                             nullptr);
  if (reply == nullptr) return false;
  // Points into the reply, which therefore may be freed only after the loop has read the states.
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  int count = xcb_get_property_value_length(reply) / 4;
  xcb_atom_t vertical = atom(x.c, "_NET_WM_STATE_MAXIMIZED_VERT"),
             horizontal = atom(x.c, "_NET_WM_STATE_MAXIMIZED_HORZ");
  bool has_vertical = false, has_horizontal = false;
  for (int i = 0; i < count; ++i) {
    has_vertical |= states[i] == vertical;
    has_horizontal |= states[i] == horizontal;
  }
  free(reply);
  // Both directions are required: a window stretched only vertically does not count, nor does one
  // without any state, where count is 0.
  return has_vertical && has_horizontal;
}

// The prefix and the screen are kept by reference, so both must outlive this object.
desktop_program::desktop_program(const installed_prefix& prefix, const virtual_screen& screen,
                                 const std::string& settings)
    : prefix_(prefix), screen_(screen) {
  // Qt expects the runtime folder to be open to its owner alone and otherwise warns on stderr,
  // which would turn up in errors().
  chmod(runtime_.path().c_str(), 0700);
  if (!settings.empty()) write_file(home_.file("config/zorvanta/ZORVAN.INI"), settings);
}

// Copies share the home folder and so the settings file. Copies that run at once need different
// errors_file names to keep their messages apart.
child_process desktop_program::start(const std::string& errors_file) const {
  process_options o;
  o.working_dir = home_.path();
  o.env = {{"DISPLAY", screen_.display()},
           {"QT_QPA_PLATFORM", "xcb"},
           {"HOME", home_.path()},
           {"XDG_CONFIG_HOME", home_.file("config")},
           {"XDG_CACHE_HOME", home_.file("cache")},
           {"XDG_RUNTIME_DIR", runtime_.path()},
           {"WAYLAND_DISPLAY", ""}};
  o.stderr_path = home_.file(errors_file);
  return child_process::start({prefix_.program()}, o);
}

std::string desktop_program::wait_for_window(child_process& copy, const std::string& pattern) const {
  // A copy that exits ends the wait at once with ""; otherwise the sleeps add up to 200 x 50 ms =
  // 10 seconds.
  for (int i = 0; i < 200 && copy.running(); ++i) {
    std::string found;
    // --all makes the process and the name both necessary; without it xdotool accepts a window
    // that meets either, such as one of another copy with the same title.
    screen_.xdotool(
        {"search", "--all", "--onlyvisible", "--pid", std::to_string(copy.pid()), "--name", pattern}, &found);
    std::vector<std::string> windows = lines_of(found);
    if (!windows.empty()) return windows.front();
    sleep_ms(50);
  }
  return "";
}
