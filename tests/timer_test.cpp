// The countdown timer, the red read-out with its repaint square, and the
// miss sound, on the program started in-process at 629 x 480 (key width 37,
// row height 40).
#include "practice/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "platform/testing.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/surface_fixture.h"

namespace {

constexpr COLORREF CELL_GREEN = 0x0000FF00;  // background of the drawn text cells
constexpr COLORREF FILL_BLUE = 0x00FF8000;

class countdown : public surface_fixture {
 protected:
  void SetUp() override {
    open_window(629, 480);
    saved_sound = sound_on;
  }
  void TearDown() override {
    sound_on = saved_sound;
    stop_timer();
    surface_fixture::TearDown();
  }

  // Draws with green text cells, so that the cells' corners show; the font
  // selected before must be back after.
  template <typename Draw>
  void draw_with_green_cells(Draw draw) {
    clear();
    SetBkColor(surface, CELL_GREEN);
    SelectObject(surface, small_alpha_font);
    draw(surface);
    EXPECT_EQ(SelectObject(surface, alpha_font), small_alpha_font) << "font not restored";
  }

  // (x, y) is the top-left pixel of an area of that colour.
  testing::AssertionResult corner_at(int x, int y, COLORREF colour) {
    if (pixel(x, y) == colour && pixel(x - 1, y) != colour && pixel(x, y - 1) != colour)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no corner at (" << x << ", " << y << ")";
  }

  bool saved_sound = false;
};

TEST_F(countdown, starts_and_stops_the_one_second_timer) {
  stop_timer();  // nothing runs: no harm
  EXPECT_FALSE(timer_running());
  start_timer(1000);
  EXPECT_TRUE(timer_running());
  EXPECT_TRUE(platform_test::timer_is_running());
  EXPECT_EQ(platform_test::timer_interval(), 1000u);
  take_events();
  ASSERT_TRUE(platform_test::fire_timer());
  settle();
  event_list events = take_events_without_paints();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, EV_TIMER);

  stop_timer();
  EXPECT_FALSE(timer_running());
  EXPECT_FALSE(platform_test::timer_is_running());
  EXPECT_FALSE(platform_test::fire_timer());
  stop_timer();
  EXPECT_FALSE(timer_active);
  EXPECT_TRUE(message_box_texts().empty());
}

// A handle the layer never made: SetTimer on it fails. timer_active keeps
// what it was, running or not.
TEST_F(countdown, failed_set_timer_is_reported_and_changes_nothing) {
  static int not_a_window;
  HWND window = main_window;
  for (bool running_before : {false, true}) {
    if (running_before) start_timer(1000);
    main_window = reinterpret_cast<HWND>(&not_a_window);
    start_timer(1000);
    main_window = window;
    EXPECT_EQ(timer_running(), running_before);
    EXPECT_EQ(platform_test::timer_is_running(), running_before);
  }
  EXPECT_EQ(message_box_texts(), (std::vector<std::string>{"fail to SetTimer", "fail to SetTimer"}));
  EXPECT_EQ(platform_test::message_boxes()[0].caption, "PANIC");
}

// The label starts 5/3 key widths left of the middle, the number at the
// middle, both a quarter row down, in red.
TEST_F(countdown, readout_label_and_number_positions) {
  ASSERT_EQ(key_width, 37);
  ASSERT_EQ(row_height, 40);
  draw_with_green_cells([](HDC s) { draw_countdown_number(s, 30); });
  EXPECT_TRUE(corner_at(314, 10, CELL_GREEN));
  EXPECT_EQ(count_color(0, 0, 314, 120, CELL_GREEN), 0);

  draw_with_green_cells([](HDC s) { draw_countdown(s, 5); });
  EXPECT_TRUE(corner_at(253, 10, CELL_GREEN));
  EXPECT_EQ(count_color(0, 0, 253, 120, CELL_GREEN), 0);
  EXPECT_EQ(count_color(0, 0, 629, 10, CELL_GREEN), 0);
  EXPECT_GT(count_color(253, 10, 629, 40, CAPTION_RED), 0);
}

// The square is erased to white before the next paint; the steps paint
// nothing, so it is all that turns white on a filled window.
TEST_F(countdown, invalidates_the_numbers_square) {
  HBRUSH fill = CreateSolidBrush(FILL_BLUE);
  HBRUSH displaced = SelectObject(surface, fill);
  Rectangle(surface, -1, -1, 630, 481);
  SelectObject(surface, displaced);
  DeleteObject(fill);
  invalidate_countdown(surface);
  settle();

  EXPECT_TRUE(corner_at(314, 10, WHITE));
  EXPECT_EQ(pixel(337, 33), WHITE);
  EXPECT_EQ(pixel(338, 33), FILL_BLUE);
  EXPECT_EQ(pixel(337, 34), FILL_BLUE);
  EXPECT_EQ(count_color(0, 0, 629, 480, WHITE), 24 * 24);
}

// Steps whose paint is only the countdown's number, as a timed run paints it.
void paint_number_only(HDC surface, int event, int) {
  if (event == EV_PAINT) draw_countdown_number(surface, remaining_seconds);
}
const step_handler number_steps[STEP_COUNT] = {paint_number_only, paint_number_only, paint_number_only,
                                               paint_number_only, paint_number_only, paint_number_only,
                                               paint_number_only};

// In a window taller than it is wide the digits stand higher than the key
// width's square; a tick's repaint must still take all of the old number.
TEST_F(countdown, a_tick_in_a_tall_window_leaves_only_the_new_number) {
  const int sizes[][2] = {{800, 800}, {640, 960}, {300, 1000}};
  for (const auto& size : sizes) {
    open_window(size[0], size[1]);
    use_step_handlers(number_steps);
    remaining_seconds = 30;
    clear();
    remaining_seconds = 29;
    invalidate_countdown(surface);
    settle();
    std::vector<COLORREF> ticked = pixels(0, 0, client_width, 2 * row_height);
    clear();
    std::vector<COLORREF> fresh = pixels(0, 0, client_width, 2 * row_height);
    use_step_handlers(recording_steps);
    EXPECT_TRUE(ticked == fresh) << size[0] << " x " << size[1] << ": parts of the old number are left";
  }
}

TEST_F(countdown, miss_sound_follows_the_sound_setting) {
  sound_on = false;
  play_miss_sound();
  EXPECT_TRUE(platform_test::sounds_played().empty());
  sound_on = true;
  play_miss_sound();
  EXPECT_EQ(platform_test::sounds_played(), (std::vector<std::string>{"zorvan.wav"}));
}

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The sound in the source tree: plain 16-bit PCM mono, well under a second.
TEST(miss_sound_file, is_a_short_mono_pcm_wave) {
  std::string wave = read_file(ZV_SOURCE_DIR "/resources/zorvan.wav");
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(little_endian(wave, 20, 2), 1u);   // PCM
  EXPECT_EQ(little_endian(wave, 22, 2), 1u);   // mono
  EXPECT_EQ(little_endian(wave, 34, 2), 16u);  // bits per sample
  std::uint32_t rate = little_endian(wave, 24, 4);
  ASSERT_EQ(wave.substr(36, 4), "data");
  std::uint32_t samples = little_endian(wave, 40, 4) / 2;
  EXPECT_GT(samples, 0u);
  EXPECT_LT(samples, rate / 2);
}

}  // namespace
