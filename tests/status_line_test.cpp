// The result line lies below the client area, outside it: the window shown
// with it has the client size asked for, and a new line changes no pixel of
// the client area.
#include <gtest/gtest.h>

#include <tuple>

#include "host/app_state.h"
#include "host/host.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/platform_fixture.h"
#include "support/program.h"
#include "window/menu.h"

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

// A new text repaints only the part of the line it changed: what the screen
// then shows, after any run of texts, is the last text drawn whole, at the
// smallest font, a middle one and the largest, in whole pixels and smoothed
// (whose characters may start between two pixels). Each case ends on a text
// that differs from its first, so that a line that drew nothing would not
// pass.
TEST(status_line, a_text_repainted_in_parts_shows_as_the_text_drawn_whole) {
  const std::vector<std::vector<std::string>> runs = {
      // a figure in the middle, its width kept and then grown
      {SJ("練習1 ― 8/30 打　ミス 2 回（5 回で不合格）"), SJ("練習1 ― 9/30 打　ミス 2 回（5 回で不合格）"),
       SJ("練習1 ― 10/30 打　ミス 2 回（5 回で不合格）"), SJ("練習1 ― 10/30 打　ミス 3 回（5 回で不合格）")},
      // the seconds left shrinking by a digit
      {SJ("時間制限の練習 ― 4/30 打　残り 10 秒　ミス 0 回（5 回で不合格）"),
       SJ("時間制限の練習 ― 4/30 打　残り 9 秒　ミス 0 回（5 回で不合格）")},
      // the result in place of the count, and the count back
      {SJ("練習2 ― 30/30 打　ミス 1 回（5 回で不合格）"), SJ("合格！ 練習3 へ"),
       SJ("練習3 ― 0/30 打　ミス 0 回（5 回で不合格）")},
      // from nothing and back to nothing, and the same text twice
      {"", SJ("ミス 5 回 ― もう一度"), SJ("ミス 5 回 ― もう一度"), "x"},
      {SJ("前回：中段の練習 練習1 ― 30打 ミス0回 120打/分 合格"), ""},
  };
  temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=1\n"));
  start_program(dir.path(), course_table());
  for (auto [width, height, smooth] :
       {std::tuple{640, 480, false}, std::tuple{1280, 720, false}, std::tuple{1920, 1080, false},
        std::tuple{640, 480, true}, std::tuple{1280, 720, true}, std::tuple{1920, 1080, true}}) {
    set_smooth_drawing(smooth);
    ASSERT_TRUE(platform_test::show_window(width, height));
    settle();
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(platform_test::status_font_height()) +
                 (smooth ? " smoothed" : ""));
    for (const std::vector<std::string>& texts : runs) {
      SCOPED_TRACE(texts.back());
      platform_test::Picture whole = platform_test::status_line_picture(texts, false);
      ASSERT_GT(whole.width, width / 2);
      EXPECT_TRUE(platform_test::status_line_picture(texts, true).pixels == whole.pixels);
      EXPECT_FALSE(platform_test::status_line_picture({texts.front()}, false).pixels == whole.pixels);
    }
  }
  stop_program();
}
