// Nothing lost: the settings file is always a whole, valid file, also when
// the program is killed in the middle of writing it. A child process writes
// the file as the program does, over and over, and is killed at random
// moments; after each kill the file must read back whole, with either the
// value it held before that writer started or one that writer wrote.
//
// (The single-copy rules, a second copy refused and a killed copy never
// locking the user out, are tested on the real program in
// main_window_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/settings.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "support/files.h"

namespace {

// The settings file with every value the program writes, a section of
// another program, and enough text that each write takes a while, so that
// kills land inside writes.
std::string settings_with(const std::string& step) {
  std::string other;
  for (int i = 0; i < 4000; ++i) other += "key" + std::to_string(i) + "=some value of another program\n";
  return "[nobody]\nSound=on\nSymbol=off\nStep=" + step + "\nLevel=4\n[other]\n" + other;
}

// The value of one write: the counter twice, so that a torn value shows.
std::string value_of(long n) {
  return "v" + std::to_string(n) + "-" + std::to_string(n);
}

// The counter of a whole value, or -1.
long counter_of(const std::string& value) {
  std::size_t dash = value.find('-');
  if (value.size() < 4 || value[0] != 'v' || dash == std::string::npos) return -1;
  std::string first = value.substr(1, dash - 1), second = value.substr(dash + 1);
  if (first != second || first.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(first);
}

// Writes "Step" with increasing counters from `first` until killed, each a
// single write of the program's kind.
[[noreturn]] void write_forever(long first) {
  for (long n = first;; ++n) {
    WritePrivateProfileString("nobody", "Step", value_of(n).c_str(), settings_file);
  }
}

TEST(nothing_lost, a_writer_killed_at_any_moment_leaves_a_whole_file) {
  temp_dir dir;
  platform_test::set_config_dir(dir.path());
  const std::string path = dir.file(settings_file);
  ASSERT_TRUE(write_file(path, settings_with(value_of(0))));

  unsigned random = 2024;
  long before = 0;  // the counter the file held when the writer started
  int rounds_with_writes = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) write_forever(before + 1);
    random = random * 1103515245u + 12345u;
    usleep((random >> 8) % 30000);
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);

    std::string text = read_file(path);
    char value[64] = "";
    GetPrivateProfileString("nobody", "Step", "", value, sizeof value, settings_file);
    long now = counter_of(value);
    ASSERT_GE(now, before) << "the file holds '" << value << "': neither the old value nor a new one";
    ASSERT_EQ(text, settings_with(value)) << "the rest of the file is not as it was";
    EXPECT_EQ(GetPrivateProfileInt("nobody", "Level", 0, settings_file), 4u);
    if (now > before) ++rounds_with_writes;
    before = now;
  }
  EXPECT_GT(rounds_with_writes, 10) << "the writer hardly wrote: the kills prove little";
  platform_test::set_config_dir("");
}

}  // namespace
