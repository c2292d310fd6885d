// The basics lesson: keys lit and put back on the guided sub-steps, the
// finger map's colours, and the way out of step 0.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

constexpr COLORREF RED_FACE = 0x004040FF;  // down_brush

class basics_program {
 public:
  basics_program() {
    start_program(config_.path(), course_table());
    EXPECT_EQ(current_step, 0);
  }
  ~basics_program() { stop_program(); }

  void down(int vk) {
    platform_test::key_down(vk);
    settle();
  }
  void up(int vk) {
    platform_test::key_up(vk);
    settle();
  }
  void press(int vk) {
    down(vk);
    up(vk);
  }
  void menu(int command) {
    platform_test::choose_menu_item(command);
    settle();
  }

 private:
  temp_dir config_;
};

// A pixel inside an ordinary key's face, clear of its legends.
COLORREF face_pixel(int code) {
  const key_info& key = key_table[code];
  int left = key.column * quarter_width + keyboard_left;
  int top = key.row * row_height + keyboard_top;
  return platform_test::client_pixel(left + key_width - 3, top + row_height - 3);
}

int red_of(COLORREF c) {
  return c & 0xFF;
}
int green_of(COLORREF c) {
  return (c >> 8) & 0xFF;
}

TEST(basics_lesson, find_j_another_key_lights_and_goes_back_while_j_stays_red_with_the_hand) {
  basics_program lesson;
  lesson.press('A');  // any key leaves the introduction
  ASSERT_EQ(sub_step, 1);
  COLORREF j_resting = face_pixel(74);
  COLORREF k_resting = face_pixel(75);
  EXPECT_EQ(red_of(j_resting), 255);  // red, tinted by the hand: 255, 0, 64 or 255, 64, 64
  EXPECT_LE(green_of(j_resting), 64);
  EXPECT_NE(k_resting, RED_FACE);

  lesson.down(75);
  EXPECT_EQ(face_pixel(75), RED_FACE);
  EXPECT_EQ(face_pixel(74), j_resting);
  lesson.up(75);
  EXPECT_EQ(face_pixel(75), k_resting);
  EXPECT_EQ(face_pixel(74), j_resting);
  EXPECT_EQ(sub_step, 1);
}

TEST(basics_lesson, home_keys_go_back_to_their_guide_colour_after_a_release) {
  struct home_case {
    std::vector<int> keys_to_get_there;
    int sub_step;
    std::vector<int> home_keys;
  };
  const home_case cases[] = {
      {{65, 74}, 2, {74, 75, 76, 187}},
      {{65, 74, 32, 70}, 4, {70, 68, 83, 65}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_step);
    basics_program lesson;
    for (int vk : c.keys_to_get_there) lesson.press(vk);
    ASSERT_EQ(sub_step, c.sub_step);
    for (int code : c.home_keys) {
      SCOPED_TRACE(code);
      COLORREF resting = face_pixel(code);
      EXPECT_EQ(red_of(resting), 0);  // green, perhaps under the hand
      EXPECT_GE(green_of(resting), 128);
      lesson.down(code);
      EXPECT_EQ(face_pixel(code), RED_FACE);
      lesson.up(code);
      EXPECT_EQ(face_pixel(code), resting);
    }
    EXPECT_EQ(sub_step, c.sub_step);
  }
}

TEST(basics_lesson, next_and_previous_walk_the_sub_steps) {
  basics_program lesson;
  lesson.menu(PREVIOUS_COMMAND);  // nothing before the introduction
  EXPECT_EQ(current_step, 0);
  EXPECT_EQ(sub_step, 0);
  lesson.press('A');
  lesson.press(KEY_J);
  lesson.press(KEY_SPACE);
  ASSERT_EQ(sub_step, 3);
  lesson.menu(NEXT_COMMAND);  // skips the search for F
  EXPECT_EQ(sub_step, 4);
  for (int code : {70, 68, 83, 65}) EXPECT_GE(green_of(face_pixel(code)), 128) << code;
  EXPECT_EQ(face_pixel(74), WHITE);  // the right hand's guide is gone
  lesson.menu(PREVIOUS_COMMAND);
  EXPECT_EQ(sub_step, 3);
  EXPECT_EQ(red_of(face_pixel(70)), 255);
  // A tick is nothing to this lesson.
  SendMessage(main_window, WM_TIMER, 1, 0);
  settle();
  EXPECT_EQ(sub_step, 3);
}

// The colour of each finger's keys on the finger map (0x00BBGGRR).
COLORREF finger_colour(int finger) {
  switch (finger) {
    case 1:
      return 0x008080C0;
    case 2:
      return 0x0080C040;
    case 3:
      return 0x00FF8080;
    case 4:
      return 0x00808000;
    case 6:
      return 0x008080FF;
    case 7:
      return 0x00C0C000;
    case 8:
      return 0x00C080C0;
    case 9:
      return 0x008040C0;
    default:
      return 0xFFFFFFFF;
  }
}

// A pixel near the lower left corner of a special key's first rectangle.
COLORREF special_pixel(int entry) {
  const special_key& key = special_key_table[entry];
  int left = key.origin[0][0] * quarter_width + keyboard_left;
  int bottom = (key.origin[0][1] + key.height) * row_height + keyboard_top;
  return platform_test::client_pixel(left + 3, bottom - 3);
}

TEST(basics_lesson, finger_map_colours_every_key_by_its_finger) {
  basics_program lesson;
  lesson.press('A');
  for (int k = 0; k < 4; ++k) lesson.menu(NEXT_COMMAND);
  ASSERT_EQ(sub_step, 5);

  int coloured = 0;
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    if (key_table[code].column < 0) continue;
    ++coloured;
    EXPECT_EQ(face_pixel(code), finger_colour(key_table[code].finger)) << code;
  }
  EXPECT_GE(coloured, 47);
  // The little fingers' special keys: 半角/全角, Tab, CapsLock; Back space, the yen key.
  for (int entry : {11, 1, 6}) EXPECT_EQ(special_pixel(entry), finger_colour(4)) << entry;
  for (int entry : {0, 12}) EXPECT_EQ(special_pixel(entry), finger_colour(9)) << entry;
  int shift_y = keyboard_top + 4 * row_height - 3;
  EXPECT_EQ(platform_test::client_pixel(keyboard_left + 3, shift_y), finger_colour(4));
  EXPECT_EQ(platform_test::client_pixel(keyboard_left + 53 * quarter_width + 3, shift_y), finger_colour(9));
  int enter_x = 54 * quarter_width + keyboard_left, enter_y = keyboard_top + row_height;
  EXPECT_EQ(platform_test::client_pixel(enter_x + 6 * quarter_width - 3, enter_y + 2 * row_height - 3),
            finger_colour(9));

  // A key pressed here lights red with its finger's hand, and goes back.
  COLORREF a_resting = face_pixel(65);
  lesson.down(65);
  EXPECT_EQ(red_of(face_pixel(65)), 255);
  lesson.up(65);
  EXPECT_EQ(face_pixel(65), a_resting);
}

// Space on the finger map finishes step 0; only the first time does it open
// step 1 and write it down. Next there moves on only once step 1 is open.
TEST(basics_replay, space_on_the_finger_map_completes_the_step) {
  struct visit_case {
    const char* name;
    std::optional<std::string> ini;
    int step_after_next;
    int unlocked_after_space;
    const char* ini_step_after;
  };
  const visit_case cases[] = {
      {"first visit", std::nullopt, 0, 1, "Step=1"},
      {"later visit", std::string("[nobody]\nStep=2\n"), 1, 2, "Step=2"},
  };
  const std::string to_finger_map = "menu 0\nkey 65\nmenu 11\nmenu 11\nmenu 11\nmenu 11\nstate\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replay_options options;
    options.ini = c.ini;
    replay_result next = run_replay(to_finger_map + "menu 11\nstate\n", options);
    ASSERT_EQ(next.exit_status, 0) << next.errors;
    ASSERT_EQ(next.states().size(), 2u);
    EXPECT_EQ(next.states()[0]["current_step"].as_int(), 0);
    EXPECT_EQ(next.states()[0]["sub_step"].as_int(), 5);
    EXPECT_EQ(next.states()[1]["current_step"].as_int(), c.step_after_next);

    replay_result space = run_replay(to_finger_map + "key 32\nstate\n", options);
    ASSERT_EQ(space.exit_status, 0) << space.errors;
    json end = space.last_state();
    EXPECT_EQ(end["current_step"].as_int(), 1);
    EXPECT_EQ(end["unlocked_step"].as_int(), c.unlocked_after_space);
    EXPECT_TRUE(end["menu_enabled"][1].as_bool());
    EXPECT_NE(space.ini().find(c.ini_step_after), std::string::npos) << space.ini();
  }
}

}  // namespace
