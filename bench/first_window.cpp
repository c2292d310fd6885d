// Measures how long a program takes to put its first top-level window on
// the X display, and how much resident memory it holds once it is up.
//
//   zorvanta-first-window SETTLE_MS COMMAND [ARGS...]
//
// Prints one JSON object on stdout:
//   {"first_window_ms": …, "rss_kib": …, "pss_kib": …, "processes": …}
// The clock starts just before the fork and stops when the X server reports
// the map of a new top-level window (a child of the root that is not
// override-redirect, so tooltips and pop-up menus do not count). SETTLE_MS
// later the memory is read from /proc: VmRSS and Pss summed over the program
// and every process it started, as some programs leave their work to a
// helper. The program and its helpers are then ended (SIGTERM, SIGKILL after
// two seconds). Exit status 1 when no window came within 30 seconds or the
// program ended first; 2 on wrong use or without a display.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto WINDOW_TIMEOUT = std::chrono::seconds(30);

// The value of a "Name:  123 kB" line of a /proc status-like file; -1 if absent.
long field_kib(const std::string& path, const char* name) {
  std::ifstream file(path);
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the state and the
  // parent follow its closing parenthesis.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// The program and all its descendants still alive.
std::vector<pid_t> process_tree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> all;  // (pid, parent)
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::atoi(name.c_str());
    all.emplace_back(pid, parent_of(pid));
  }
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : all) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

struct memory {
  long rss_kib = 0, pss_kib = 0;
  int processes = 0;
};

memory memory_of(pid_t root) {
  memory m;
  for (pid_t pid : process_tree(root)) {
    const std::string dir = "/proc/" + std::to_string(pid);
    long rss = field_kib(dir + "/status", "VmRSS");
    if (rss < 0) continue;  // gone, or a zombie
    m.rss_kib += rss;
    m.pss_kib += std::max(field_kib(dir + "/smaps_rollup", "Pss"), 0L);
    m.processes += 1;
  }
  return m;
}

// Waits for the first map of a normal top-level window; -1 on a time-out or
// when the program has ended.
double wait_for_first_window(xcb_connection_t* connection, pid_t pid, clock_type::time_point start) {
  const int fd = xcb_get_file_descriptor(connection);
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      bool window = (event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
      std::free(event);
      if (window) return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    }
    if (xcb_connection_has_error(connection) || waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    auto left = WINDOW_TIMEOUT - (clock_type::now() - start);
    if (left <= clock_type::duration::zero()) return -1;
    pollfd watch{fd, POLLIN, 0};
    // Wake now and then to notice a program that ended without a window.
    ::poll(&watch, 1, 100);
  }
}

void end_program(pid_t pid) {
  std::vector<pid_t> tree = process_tree(pid);
  for (pid_t p : tree) ::kill(p, SIGTERM);
  auto deadline = clock_type::now() + std::chrono::seconds(2);
  while (waitpid(pid, nullptr, WNOHANG) == 0 && clock_type::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (pid_t p : tree) ::kill(p, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zorvanta-first-window SETTLE_MS COMMAND [ARGS...]\n");
    return 2;
  }
  const int settle_ms = std::atoi(argv[1]);
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "zorvanta-first-window: no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Checked, so that the server has taken the mask before the program runs.
  xcb_request_check(connection,
                    xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask));

  const auto start = clock_type::now();
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(xcb_get_file_descriptor(connection));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (pid < 0) return 2;
  const double first_ms = wait_for_first_window(connection, pid, start);
  memory m;
  if (first_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    m = memory_of(pid);
  }
  end_program(pid);
  std::printf("{\"first_window_ms\": %.1f, \"rss_kib\": %ld, \"pss_kib\": %ld, \"processes\": %d}\n",
              first_ms, m.rss_kib, m.pss_kib, m.processes);
  xcb_disconnect(connection);
  return first_ms < 0 ? 1 : 0;
}
