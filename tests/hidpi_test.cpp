// A screen with a device pixel ratio above 1: the program gets the client
// area in device pixels and draws every pixel of it, and the widget shows
// the drawing 1:1 instead of blowing up a small one.
//
// The toolkit reads QT_SCALE_FACTOR once, when the test program starts it;
// the offscreen platform then has a device pixel ratio of 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "host/host.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

const bool scaled_screen = setenv("QT_SCALE_FACTOR", "2", 1) == 0;

constexpr long CLOCK = 1000;
constexpr int LOGICAL_WIDTH = 320, LOGICAL_HEIGHT = 240;

class hidpi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scaled_screen);
    ASSERT_TRUE(write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=1\n"));
    platform_test::set_clock(CLOCK);
    start_program(dir.path(), course_table());
    ASSERT_TRUE(platform_test::show_window(LOGICAL_WIDTH, LOGICAL_HEIGHT));
    settle();
  }
  void TearDown() override { stop_program(); }
  temp_dir dir;
};

// The size message and the metrics follow the device pixels; the picture
// is exactly the one a screen of ratio 1 gets at that many pixels (the home
// row drill with its keyboard, legends and hands), so every key outline and
// every glyph lands on a device pixel of its own.
TEST_F(hidpi, the_drill_is_drawn_at_device_pixels_as_at_ratio_one) {
  ASSERT_EQ(platform_test::client_pixel_ratio(), 2.0);
  EXPECT_EQ(platform_test::client_width(), 2 * LOGICAL_WIDTH);
  EXPECT_EQ(platform_test::client_height(), 2 * LOGICAL_HEIGHT);

  ASSERT_TRUE(platform_test::save_client_png(dir.file("scaled.png")));
  // The runner is a program of its own: without the scale factor it is a
  // screen of ratio 1.
  unsetenv("QT_SCALE_FACTOR");
  replay_options options;
  options.ini = "[nobody]\nStep=1\n";
  replay_result plain =
      run_replay("clock " + std::to_string(CLOCK) + "\nsize 640 480\nshot plain.png\n", options);
  setenv("QT_SCALE_FACTOR", "2", 1);
  ASSERT_EQ(plain.exit_status, 0) << plain.errors;
  std::string expected = read_file(plain.work_path("plain.png"));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(read_file(dir.file("scaled.png")) == expected)
      << "the client area at ratio 2 differs from the same size at ratio 1";
}

// What the widget puts on the screen is the program's drawing pixel for
// pixel, at its full size: after start-up and after a key that redraws part
// of the drill.
TEST_F(hidpi, the_widget_shows_the_drawing_one_to_one) {
  for (int key : {0, 32, 70}) {  // none, Space, F
    SCOPED_TRACE(key);
    if (key != 0) {
      platform_test::key_down(key);
      platform_test::key_up(key);
      settle();
    }
    platform_test::Picture shown = platform_test::shown_client_picture();
    ASSERT_EQ(shown.width, platform_test::client_width());
    ASSERT_EQ(shown.height, platform_test::client_height());
    int differing = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.pixels[static_cast<size_t>(y) * shown.width + x] != platform_test::client_pixel(x, y))
          ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// The width and height a PNG file's header gives.
std::pair<int, int> png_size(const std::string& png) {
  if (png.size() < 24) return {0, 0};
  auto number = [&](std::size_t at) {
    int n = 0;
    for (std::size_t i = at; i < at + 4; ++i) n = n * 256 + static_cast<unsigned char>(png[i]);
    return n;
  };
  return {number(16), number(20)};
}

// The runner on the same screen: its show line gives the window the scaled
// screen's device pixels and the same drawing as the program in-process,
// and its window line writes the whole window as the screen shows it, the
// menu bar above the client area and the result line below. Once shown,
// the window's size is the window's: a size line is a mistake.
TEST_F(hidpi, the_runner_shows_its_window_on_the_scaled_screen) {
  ASSERT_TRUE(platform_test::save_client_png(dir.file("scaled.png")));
  replay_options options;
  options.ini = "[nobody]\nStep=1\n";
  replay_result shown =
      run_replay("clock " + std::to_string(CLOCK) + "\nshow " + std::to_string(LOGICAL_WIDTH) + " " +
                     std::to_string(LOGICAL_HEIGHT) + "\nstate\nshot client.png\nwindow window.png\n",
                 options);
  ASSERT_EQ(shown.exit_status, 0) << shown.errors;
  EXPECT_EQ(shown.last_state()["client_width"].as_int(), 2 * LOGICAL_WIDTH);
  EXPECT_EQ(shown.last_state()["client_height"].as_int(), 2 * LOGICAL_HEIGHT);
  EXPECT_TRUE(read_file(shown.work_path("client.png")) == read_file(dir.file("scaled.png")));
  auto [width, height] = png_size(read_file(shown.work_path("window.png")));
  EXPECT_EQ(width, 2 * LOGICAL_WIDTH);
  EXPECT_GT(height, 2 * LOGICAL_HEIGHT + 2 * 2 * 10) << "a menu bar and a status line of 10 points at least";

  replay_result sized = run_replay("show 320 240\nsize 640 480\n", options);
  EXPECT_EQ(sized.exit_status, 2);
  EXPECT_NE(sized.errors.find("no size line"), std::string::npos) << sized.errors;
}

}  // namespace
