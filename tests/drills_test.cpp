// What the four drills (steps 1 to 4) do alike in every practice phase, over
// a table of the phases as the lessons tell them: a miss, the key struck
// and let go, and the keyboard after a resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_tables.h"
#include "lessons/drill_phases.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/lesson_driver.h"
#include "support/program.h"

namespace {

using lesson_test::lesson_driver;
using lesson_test::practice_place;

// The pixels of a key's face, inside its outline.
std::vector<COLORREF> key_face(int code) {
  const key_info& key = key_of(code);
  int left = key.column * quarter_width + keyboard_left, top = key.row * row_height + keyboard_top;
  std::vector<COLORREF> face;
  for (int y = top + 3; y < top + row_height - 2; ++y)
    for (int x = left + 3; x < left + key_width - 2; ++x) face.push_back(platform_test::client_pixel(x, y));
  return face;
}

int count_of(const std::vector<COLORREF>& pixels, COLORREF colour) {
  int n = 0;
  for (COLORREF p : pixels) n += p == colour;
  return n;
}

// The home-row lesson sounds every miss; the row lessons only those of
// their timed drill.
TEST(drills, a_miss_sounds_in_the_home_row_and_in_every_timed_drill) {
  for (const practice_place& place : lesson_test::every_practice_place()) {
    SCOPED_TRACE(place.name());
    lesson_driver d(place.step, place.step);
    d.play(place.path);
    std::size_t before = platform_test::sounds_played().size();
    d.play("miss2");
    bool sounds = place.step == HOME_ROW_STEP || place.timed;
    EXPECT_EQ(platform_test::sounds_played().size(), before + (sounds ? 2 : 0));
  }
}

// A wrong key held down stands in red on the keyboard, the coloured stage
// with the hand included; the key to press keeps its own colour.
TEST(drills, a_wrong_key_held_down_is_lit_red_in_every_stage) {
  for (const practice_place& place : lesson_test::every_practice_place()) {
    SCOPED_TRACE(place.name());
    lesson_driver d(place.step, place.step);
    d.play(place.path);
    int wrong = lesson_driver::wrong_key();
    ASSERT_EQ(count_of(key_face(wrong), DOWN_COLOR), 0) << "red before the key";
    platform_test::key_down(wrong);
    settle();
    std::vector<COLORREF> face = key_face(wrong);
    EXPECT_GT(count_of(face, DOWN_COLOR), static_cast<int>(face.size()) / 2) << "the struck key is red";
    platform_test::key_up(wrong);
    settle();
  }
}

// What a key-up restores from the keyboard snapshot (the key, a part of the
// hand over it) leaves the keyboard as a full repaint draws it: the hand
// and the lit key to press are drawn again where the restore took them away.
TEST(drills, after_a_key_up_the_keyboard_is_what_a_full_repaint_draws) {
  for (const practice_place& place : lesson_test::every_practice_place()) {
    for (const char* action : {"miss1", "type1"}) {
      SCOPED_TRACE(place.name() + " " + action);
      lesson_driver d(place.step, place.step);
      d.play(place.path + " " + action);
      std::vector<COLORREF> shown = lesson_test::keyboard_pixels();
      InvalidateRect(main_window, nullptr, TRUE);
      settle();
      EXPECT_TRUE(shown == lesson_test::keyboard_pixels()) << "the keyboard differs from a fresh paint";
    }
  }
}

// A resize recreates the snapshot bitmap; the next paint must take it again
// before a struck key is restored from it.
TEST(drills, a_resize_retakes_the_keyboard_snapshot_before_keys_are_restored) {
  for (const practice_place& place : lesson_test::every_practice_place()) {
    SCOPED_TRACE(place.name());
    lesson_driver d(place.step, place.step);
    d.play(place.path + " resize miss1");
    EXPECT_EQ(lesson_driver::struck_key_corner(), WHITE);
  }
}

}  // namespace
