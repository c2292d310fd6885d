// fork and exec with nothing but system calls in the child: the test process
// has the toolkit's threads running.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// The options' variables replace inherited ones of the same name, and Qt draws offscreen unless
// the options name a platform.
std::vector<std::string> child_environment(const process_options& options) {
  std::vector<std::pair<std::string, std::string>> extra = options.env;
  bool names_platform = false;
  for (const auto& [name, value] : extra) names_platform |= name == "QT_QPA_PLATFORM";
  if (!names_platform) extra.emplace_back("QT_QPA_PLATFORM", "offscreen");
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    bool replaced = false;
    // The "=" keeps a name from matching a longer one that begins with it.
    for (const auto& [name, value] : extra) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into texts, which must stay alive and unchanged while they are used. The
// closing null is what execve needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// A child ended by a signal has no exit code and gives -1.
int status_of(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

child_process child_process::start(const std::vector<std::string>& args, const process_options& options) {
  // Everything that allocates is done before fork: in the child, another thread's copied heap lock
  // might never be released.
  std::vector<std::string> argv_texts = args;
  std::vector<std::string> env_texts = child_environment(options);
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);
  const char* work = options.working_dir.empty() ? nullptr : options.working_dir.c_str();
  child_process p;
  p.pid_ = fork();
  if (p.pid_ == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || (work != nullptr && chdir(work) != 0)) _exit(127);
    if (options.file_size_limit > 0) {
      // Soft and hard limit are equal, so an unprivileged program cannot raise it again.
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  return p;
}

bool child_process::running() {
  if (pid_ <= 0) return false;
  int raw = 0;
  // Zero means the child still runs. Otherwise it has been reaped, and pid_ is cleared because the
  // system may reuse the number.
  if (waitpid(pid_, &raw, WNOHANG) == 0) return true;
  status_ = status_of(raw);
  pid_ = -1;
  return false;
}

// Polls every 2 ms; past the deadline the child is killed and the result is -1.
int child_process::wait(int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

void child_process::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int raw = 0;
  // Reaps the child so that no zombie stays; the wait can block because SIGKILL cannot be caught.
  waitpid(pid_, &raw, 0);
  status_ = -1;
  pid_ = -1;
}

child_process& child_process::operator=(child_process&& other) noexcept {
  if (this != &other) {
    // A child still held here is ended first, or its pid would be lost. Clearing the other's pid
    // leaves one owner.
    kill();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

child_process::~child_process() {
  kill();
}
