// Measures how long a program takes to put its first top-level window on
// the X display, and how much resident memory it holds once it is up.
//
//   zorvanta-first-window SETTLE_MS COMMAND [ARGS...]
//
// Prints one JSON object on stdout:
//   {"first_window_ms": …, "cpu_ms": …, "rss_kib": …, "pss_kib": …, "processes": …}
// The clock starts just before the fork and stops when the X server reports
// the map of a new top-level window (a child of the root that is not
// override-redirect, so tooltips and pop-up menus do not count); cpu_ms is
// the CPU the program had spent by then, all its threads, which a busy
// machine does not lengthen as it does the time. SETTLE_MS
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

#include "measure.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto WINDOW_TIMEOUT = std::chrono::seconds(30);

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
  const bool mapped = wait_for_first_map(connection, pid, WINDOW_TIMEOUT) != 0;
  const double first_ms =
      mapped ? std::chrono::duration<double, std::milli>(clock_type::now() - start).count() : -1;
  const double cpu_ms = mapped ? static_cast<double>(cpu_ns(pid)) / 1e6 : -1;
  tree_memory m;
  if (first_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    m = memory_of(pid);
  }
  end_program(pid);
  std::printf(
      "{\"first_window_ms\": %.1f, \"cpu_ms\": %.1f, \"rss_kib\": %ld, \"pss_kib\": %ld, \"processes\": "
      "%d}\n",
      first_ms, cpu_ms, m.rss_kib, m.pss_kib, m.processes);
  xcb_disconnect(connection);
  return first_ms < 0 ? 1 : 0;
}
