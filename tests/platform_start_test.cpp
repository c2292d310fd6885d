// Starting the real program without a usable graphical session: one clear
// line and exit status 1, never the toolkit's own abort.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/process.h"

namespace {

TEST(platform_start, without_a_usable_display_one_line_and_status_one) {
  struct start_case {
    const char* what;
    const char* display;
    std::string line;
  };
  const start_case cases[] = {
      {"no display at all", "", "zorvanta: a graphical session is needed (DISPLAY or WAYLAND_DISPLAY is not set)\n"},
      {"a display nobody serves", ":97", "zorvanta: cannot open the display :97; a graphical session is needed\n"},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    process_options options;
    options.env = {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
                   {"XDG_RUNTIME_DIR", dir.path()}, {"XDG_CONFIG_HOME", dir.path()}};
    options.stderr_path = dir.file("stderr");
    child_process program = child_process::start({ZV_APP}, options);
    EXPECT_EQ(program.wait(20), 1);
    EXPECT_EQ(read_file(dir.file("stderr")), c.line);
  }
}

}  // namespace
