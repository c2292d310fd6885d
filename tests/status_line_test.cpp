// The result line lies below the client area, outside it: the window shown
// with it has the client size asked for, and a new line changes no pixel of
// the client area.
#include <gtest/gtest.h>

#include "host/app_state.h"
#include "host/host.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/platform_fixture.h"
#include "support/program.h"

namespace {

TEST(status_line, the_result_line_leaves_the_client_area_its_size_and_its_pixels) {
  temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=1\n"));
  platform_test::set_clock(1000);
  start_program(dir.path(), course_table());
  ASSERT_TRUE(platform_test::show_window(640, 480)) << "the line made at start-up takes nothing from it";
  platform_test::choose_menu_item(HOME_ROW_STEP);
  settle();
  platform_test::Picture before = platform_test::shown_client_picture();
  ASSERT_EQ(before.width, 640);

  const char* line = SJ("前回：中段の練習 練習1 ― 30打 ミス0回 120打/分 合格");
  EXPECT_TRUE(SetStatusText(main_window, line));
  settle();
  platform_test::Picture after = platform_test::shown_client_picture();
  EXPECT_EQ(platform_test::status_text(), line);
  EXPECT_EQ(after.width, 640);
  EXPECT_EQ(after.height, 480);
  EXPECT_EQ(platform_test::client_width(), 640);
  EXPECT_EQ(platform_test::client_height(), 480);
  EXPECT_TRUE(after.pixels == before.pixels);
  stop_program();
}

// A window shown without the line gets it later: the window grows by it,
// and its outer rectangle as the program knows it stays as it was.
using status_line_of_a_window = platform_fixture::layer_window;

TEST_F(status_line_of_a_window, the_first_line_makes_the_window_taller_by_itself) {
  ASSERT_TRUE(platform_test::show_window(300, 200));
  pump();
  RECT before{};
  ASSERT_TRUE(GetWindowRect(window, &before));
  EXPECT_TRUE(SetStatusText(window, "x"));
  pump();
  // The place kept at exit and given back at start leaves the line out, so
  // the window does not grow from one run to the next.
  RECT after{};
  ASSERT_TRUE(GetWindowRect(window, &after));
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(platform_test::client_width(), 300);
  EXPECT_EQ(platform_test::client_height(), 200);
  platform_test::Picture shown = platform_test::shown_client_picture();
  EXPECT_EQ(shown.width, 300);
  EXPECT_EQ(shown.height, 200);
  EXPECT_EQ(platform_test::status_text(), "x");
}

}  // namespace
