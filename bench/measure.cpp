/*
 * Reads process figures from /proc and waits for a window on an X connection. process_tree is the
 * base: memory_of sums over its result and end_program signals it, while cpu_ns covers a single
 * process. Processes may vanish during a read, so an unreadable entry gives -1 or adds nothing.
 */
#include "measure.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace {

pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the state and the
  // parent follow its closing parenthesis.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  // For "42 (a) b) S 7" the last parenthesis is the one found, giving state S and parent 7.
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

}  // namespace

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
  // The list grows while it is walked, so grandchildren are found too: with 10 the parent of 11
  // and 11 of 12, root 10 adds 11, then 11 adds 12.
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : all) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

long field_kib(const std::string& path, const char* name) {
  std::ifstream file(path);
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(file, line)) {
    // The colon in the prefix keeps Pss from matching Pss_Anon; atol skips the blanks and stops
    // before the unit.
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

tree_memory memory_of(pid_t root) {
  tree_memory m;
  for (pid_t pid : process_tree(root)) {
    const std::string dir = "/proc/" + std::to_string(pid);
    long rss = field_kib(dir + "/status", "VmRSS");
    if (rss < 0) continue;  // gone, or a zombie
    m.rss_kib += rss;
    // An unreadable Pss adds 0, so the process still counts with its VmRSS.
    m.pss_kib += std::max(field_kib(dir + "/smaps_rollup", "Pss"), 0L);
    m.processes += 1;
  }
  return m;
}

long long cpu_ns(pid_t pid) {
  long long total = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream file(entry.path() / "schedstat");
    long long on_cpu = 0;
    // Threads that have ended are no longer listed, so their time is absent from the total.
    if (file >> on_cpu) total += on_cpu;
  }
  return total;
}

void end_program(pid_t pid) {
  // Taken before any signal, because children of a dead parent get a new one and could not be
  // traced from pid.
  std::vector<pid_t> tree = process_tree(pid);
  for (pid_t p : tree) ::kill(p, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Only the root is awaited, so its helpers get SIGKILL as soon as it ends, even before the
  // deadline.
  while (waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (pid_t p : tree) ::kill(p, SIGKILL);
  waitpid(pid, nullptr, 0);
}

xcb_window_t wait_for_first_map(xcb_connection_t* connection, pid_t pid, std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = xcb_get_file_descriptor(connection);
  for (;;) {
    // Empties the queue before polling, since events xcb has already read no longer make the
    // socket readable.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      xcb_window_t mapped = 0;
      // The top bit marks events sent by a client and is masked off for the comparison.
      if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (!map->override_redirect) mapped = map->window;
      }
      std::free(event);
      if (mapped != 0) return mapped;
    }
    // Comes after the queue, so a map already received wins over the program's end. pid must be a
    // child of the caller.
    if (xcb_connection_has_error(connection) || waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    if (std::chrono::steady_clock::now() - start > timeout) return 0;
    pollfd watch{fd, POLLIN, 0};
    // Wake now and then to notice a program that ended without a window.
    ::poll(&watch, 1, 50);
  }
}
