// With no timer running the program sleeps until something happens: no
// polling, no periodic wake-ups. The real program runs in a child process on
// the offscreen screen; over a few idle seconds its threads make (almost) no
// context switches. Counting switches, not time, keeps this independent of
// how busy the machine is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

// Voluntary and involuntary switches of every thread of the process so far;
// -1 once it is gone.
long context_switches(int pid) {
  std::error_code error;
  long total = -1;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total = std::max(total, 0L) + std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

struct idle_case {
  const char* name;
  const char* settings;  // ZORVAN.INI, or nullptr for a first start
};

}  // namespace

// Both screens a start can show: the first lesson of a first start, and the
// resume screen of a course in progress. They run side by side, each with a
// home, settings folder and runtime folder of its own.
TEST(idle, no_wakeups_while_nothing_happens) {
  const idle_case cases[] = {
      {"first start", nullptr},
      {"resume screen", "[nobody]\nStep=3\nLevel=2\nSound=on\nSymbol=on\n"},
  };
  std::vector<std::unique_ptr<temp_dir>> homes;
  std::vector<child_process> programs;
  for (const idle_case& c : cases) {
    homes.push_back(std::make_unique<temp_dir>());
    const std::string& home = homes.back()->path();
    if (c.settings != nullptr) {
      ASSERT_TRUE(write_file(home + "/zorvanta/ZORVAN.INI", c.settings));
    }
    process_options options;
    options.env = {{"HOME", home}, {"XDG_CONFIG_HOME", home}, {"XDG_RUNTIME_DIR", home}};
    programs.push_back(child_process::start({ZV_APP}, options));
    ASSERT_TRUE(programs.back().started()) << c.name;
  }
  std::this_thread::sleep_for(1s);  // start-up and the first paint are over by then
  std::vector<long> before;
  for (auto& program : programs) before.push_back(context_switches(program.pid()));
  std::this_thread::sleep_for(3s);
  for (size_t i = 0; i < programs.size(); ++i) {
    ASSERT_TRUE(programs[i].running()) << cases[i].name;
    long after = context_switches(programs[i].pid());
    ASSERT_GE(before[i], 0) << cases[i].name;
    EXPECT_LE(after - before[i], 5) << cases[i].name << ": woke up while idle";
    programs[i].kill();
  }
}
