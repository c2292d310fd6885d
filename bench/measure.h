// What the stopwatch and the window measurements share: the measured
// program's first window, the processes it starts with their memory and
// CPU from /proc, and ending it.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <vector>

// The program and all its descendants still alive.
std::vector<pid_t> process_tree(pid_t root);

// The value of a "Name:  123 kB" line of a /proc status-like file; -1 if absent.
long field_kib(const std::string& path, const char* name);

struct tree_memory {
  long rss_kib = 0, pss_kib = 0;
  int processes = 0;
};
// VmRSS and Pss summed over the program and every process it started, as
// some programs leave their work to a helper.
tree_memory memory_of(pid_t root);

// Nanoseconds on a CPU, over every thread of the process.
long long cpu_ns(pid_t pid);

// SIGTERM to the program and its helpers, SIGKILL after two seconds.
void end_program(pid_t pid);

// Waits for the first map of a normal top-level window (a child of the root
// that is not override-redirect, so tooltips and pop-up menus do not count);
// the root must have SubstructureNotify selected. 0 on a time-out or when
// the program ended first.
xcb_window_t wait_for_first_map(xcb_connection_t* connection, pid_t pid, std::chrono::milliseconds timeout);
