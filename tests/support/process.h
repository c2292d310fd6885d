// Starting a program in a child process from a test, with its own working
// folder, extra environment and output files.
//
//   child_process p = child_process::start({ZV_APP}, {.env = {{"XDG_RUNTIME_DIR", dir}}});
//   ...
//   int status = p.wait(10);   // exit status; -1 after a signal or when it
//                              // was still running (it is then killed)
//   p.kill();                  // SIGKILL now, as a crash would end it
#pragma once

#include <string>
#include <utility>
#include <vector>

struct process_options {
  std::string working_dir;                               // "" = ours
  std::vector<std::pair<std::string, std::string>> env;  // added, or replacing ours
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  long long file_size_limit = 0;  // bytes a file may grow to (ulimit -f); 0 = no limit
};

class child_process {
 public:
  // argv[0] is the program's path. The child always gets QT_QPA_PLATFORM=
  // offscreen unless options.env names it, and reads from /dev/null.
  static child_process start(const std::vector<std::string>& argv, const process_options& options = {});

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  bool running();
  // Waits at most `seconds` for the exit status; -1 after a signal, or when
  // it had not ended by then (it is then killed).
  int wait(int seconds);
  void kill();

  child_process() = default;
  child_process(child_process&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
  }
  child_process& operator=(child_process&& other) noexcept;
  ~child_process();  // kills a child still running

 private:
  int pid_ = -1;
  int status_ = -1;  // once reaped
};
