// The statistics window: its keyboard is the tutor's own drawing, tinted key
// by key, and drawing it leaves the main window's metrics, objects and keys
// as they were; the hover text; the runner's picture of the window.
#include "stats/statistics_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "keyboard/key_tables.h"
#include "platform/placement.h"
#include "platform/testing.h"
#include "records/recorder.h"
#include "records/store.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "stats/heat_keyboard.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"
#include "tools/history.h"

namespace {

constexpr int KEY_A = 'A', KEY_S = 'S';

// The middle of the run of A's pixels on the row through the picture's
// home row.
int pixel_of_key(const keyboard_picture& p, int vk, int* x_out, int* y_out) {
  // The position is the mean x and mean y of every pixel that p.keys gives to vk, over the whole
  // picture and not one row, and the return value is the number of those pixels. The count is what
  // callers compare painted pixels against.
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.keys[y * p.width + x] == vk) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  // Leaving here avoids a division by zero. Both outputs then keep their old values, so a caller
  // must look at the count before it trusts them.
  if (n == 0) return 0;
  *x_out = static_cast<int>(sx / n);
  *y_out = static_cast<int>(sy / n);
  return static_cast<int>(n);
}

TEST(statistics_window, the_heat_map_is_the_tutors_keyboard_tinted_and_leaves_the_windows_drawing_alone) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  // The window's metrics and objects, as the window's own keyboard reads
  // them.
  auto fields = [] {
    const keyboard_geometry k = window_keyboard();
    return std::vector<std::intptr_t>{k.key_width,
                                      k.quarter_width,
                                      k.row_height,
                                      k.keyboard_left,
                                      k.keyboard_top,
                                      k.alpha_label_x,
                                      k.upper_label_y,
                                      k.kana_label_x,
                                      k.lower_label_y,
                                      hand_width,
                                      hand_height,
                                      reinterpret_cast<std::intptr_t>(k.alpha_font),
                                      reinterpret_cast<std::intptr_t>(k.kana_font),
                                      reinterpret_cast<std::intptr_t>(k.small_alpha_font),
                                      reinterpret_cast<std::intptr_t>(k.small_kana_font),
                                      reinterpret_cast<std::intptr_t>(large_kana_font),
                                      reinterpret_cast<std::intptr_t>(medium_alpha_font),
                                      reinterpret_cast<std::intptr_t>(medium_kana_font),
                                      reinterpret_cast<std::intptr_t>(medium_fixed_font),
                                      reinterpret_cast<std::intptr_t>(keybitmap)};
  };
  const std::vector<std::intptr_t> before = fields();
  std::array<short, KEY_TABLE_SIZE> flags{};
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) flags[code] = key_table[code].flags;

  COLORREF tints[256];
  std::fill(std::begin(tints), std::end(tints), UNTINTED);
  tints[KEY_A] = RGB(200, 40, 40);
  tints[KEY_SPACE] = RGB(40, 40, 200);
  keyboard_picture p = draw_tinted_keyboard(600, 300, tints);

  // As large as fits, in the tutor's proportions: 600 / 15 = 40 wide, 43
  // rows of 40 * 40 / 37.
  EXPECT_EQ(p.width, 15 * 40 + 1);
  EXPECT_EQ(p.height, 5 * (40 * 40 / 37) + 1);
  int x = 0, y = 0;
  ASSERT_GT(pixel_of_key(p, KEY_A, &x, &y), 0);
  int ax = x, ay = y;
  EXPECT_GT(pixel_of_key(p, KEY_S, &x, &y), 0);
  EXPECT_GT(x, ax) << "S is right of A";
  EXPECT_EQ(y, ay);
  // The tint fills the key but its outline; an untinted key stays white.
  int tinted = 0, white_in_s = 0;
  for (int i = 0; i < p.width * p.height; ++i) {
    if (p.keys[i] == KEY_A && p.pixels[i] == 0xC82828u) ++tinted;
    if (p.keys[i] == KEY_S && p.pixels[i] == 0xFFFFFFu) ++white_in_s;
  }
  EXPECT_GT(tinted, pixel_of_key(p, KEY_A, &x, &y) * 3 / 4);
  EXPECT_GT(white_in_s, pixel_of_key(p, KEY_S, &x, &y) * 3 / 4);
  EXPECT_GT(pixel_of_key(p, KEY_SPACE, &x, &y), 0);

  EXPECT_EQ(fields(), before) << "the window's metrics and objects are its own";
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) EXPECT_EQ(key_table[code].flags, flags[code]) << code;
  stop_program();
}

TEST(statistics_window, the_records_menu_comes_after_the_settings_with_its_two_items) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  EXPECT_EQ(platform_test::popup_items(2),
            (std::vector<std::string>{"成績を見る…(&V)\tCtrl+R", "記録を書き出す…(&E)"}));
  EXPECT_FALSE(menu_item_greyed(SHOW_RECORDS_COMMAND));
  EXPECT_FALSE(menu_item_greyed(EXPORT_RECORDS_COMMAND));
  stop_program();
}

// F1 over the statistics window opens the help, as it does over the tutor's.
TEST(statistics_window, f1_opens_the_help) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  open_statistics_window(main_window, records_path());
  int asked = platform_test::help_requests();
  ASSERT_TRUE(press_f1_in_statistics_window());
  settle();
  EXPECT_EQ(platform_test::help_requests(), asked + 1);
  EXPECT_EQ(platform_test::help_file(), "zorvan.hlp");
  close_statistics_window();
  stop_program();
}

TEST(statistics_window, hovering_a_key_tells_its_counts_time_and_the_keys_pressed_instead) {
  temp_dir dir;
  auto store = records_store::open(dir.file("records.sqlite3"), nullptr);
  ASSERT_NE(store, nullptr);
  auto run = std::make_unique<run_record>();
  run->kind = RUN_DRILL;
  run->step = 1;
  run->keys = 1300;
  run->misses = 60;
  run->ended = RUN_TYPED;
  run->key_count = 2;
  run->per_key[0] = run_key_stat{KEY_A, 1200, 50, 1000, 210000};
  run->per_key[1] = run_key_stat{KEY_S, 40, 10, 0, 0};
  run->confusion_count = 3;
  run->confusions[0] = run_confusion{KEY_A, 'D', 12};
  run->confusions[1] = run_confusion{KEY_A, KEY_S, 38};
  run->confusions[2] = run_confusion{KEY_S, KEY_A, 10};
  ASSERT_TRUE(store->write(*run, nullptr));

  EXPECT_EQ(key_hover_text(*store, 1, KEY_A),
            "A：1,250回 ミス50回（4.0%）\n平均 210ミリ秒\n代わりに押したキー：S 38回、D 12回");
  EXPECT_EQ(key_hover_text(*store, 1, KEY_S), "S：50回 ミス10回（20.0%）\n代わりに押したキー：A 10回");
  EXPECT_EQ(key_hover_text(*store, 1, 'J'), "J：まだ練習していません");
  EXPECT_EQ(key_hover_text(*store, 2, KEY_A), "A：まだ練習していません") << "another step's runs";

  // Fourteen right presses of the left Shift and one missing: 1 in 15. A
  // Shift recorded before the two were told apart counts for both.
  run->step = 7;
  run->key_count = 2;
  run->per_key[0] = run_key_stat{'9', 14, 0, 0, 0};
  run->per_key[1] = run_key_stat{VK_LSHIFT, 14, 1, 0, 0};
  run->confusion_count = 1;
  run->confusions[0] = run_confusion{VK_LSHIFT, '9', 1};
  ASSERT_TRUE(store->write(*run, nullptr));
  EXPECT_EQ(key_hover_text(*store, 7, VK_LSHIFT), "左Shift：15回 ミス1回（6.6%）\n代わりに押したキー：9 1回");
  EXPECT_EQ(key_hover_text(*store, 7, VK_RSHIFT), "右Shift：まだ練習していません");
  run->key_count = 1;
  run->per_key[0] = run_key_stat{KEY_SHIFT, 0, 1, 0, 0};
  run->confusions[0] = run_confusion{KEY_SHIFT, 'K', 1};
  ASSERT_TRUE(store->write(*run, nullptr));
  EXPECT_EQ(key_hover_text(*store, 7, VK_LSHIFT),
            "左Shift：16回 ミス2回（12.5%）\n代わりに押したキー：9 1回、K 1回");
  EXPECT_EQ(key_hover_text(*store, 7, VK_RSHIFT), "右Shift：1回 ミス1回（100.0%）");
}

// Each Shift is a key of its own; one recorded before the two were told
// apart (16) is the one a touch typist holds for the key at the other end.
TEST(statistics_window, a_confusion_arrow_ends_on_the_shift_pressed) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  COLORREF tints[256];
  std::fill(std::begin(tints), std::end(tints), UNTINTED);
  keyboard_picture p = draw_tinted_keyboard(600, 300, tints);
  const int left = VK_LSHIFT, right = VK_RSHIFT;
  struct arrow_case {
    int asked, pressed;
    int from_key, to_key;  // the keys under the arrow's two ends
  };
  const arrow_case cases[] = {
      {'D', right, 'D', right},     {'D', left, 'D', left},      {left, '9', left, '9'},
      {'D', KEY_SHIFT, 'D', right}, {'K', KEY_SHIFT, 'K', left}, {KEY_SHIFT, '9', left, '9'},
  };
  std::vector<confusion_total> confusions;
  for (const arrow_case& c : cases) confusions.push_back({c.asked, c.pressed, 1});
  std::vector<key_arrow> arrows = confusion_arrows(p, confusions, 10);
  ASSERT_EQ(arrows.size(), std::size(cases));
  auto key_under = [&](double x, double y) {
    return static_cast<int>(p.keys[static_cast<int>(y) * p.width + static_cast<int>(x)]);
  };
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    SCOPED_TRACE(key_name(cases[i].asked) + " -> " + key_name(cases[i].pressed));
    EXPECT_EQ(key_under(arrows[i].from_x, arrows[i].from_y), cases[i].from_key);
    EXPECT_EQ(key_under(arrows[i].to_x, arrows[i].to_y), cases[i].to_key);
  }
  EXPECT_EQ(confusion_arrows(p, confusions, 2).size(), 2u);
  stop_program();
}

TEST(statistics_window, the_runner_draws_the_window_at_the_size_asked) {
  temp_dir data;
  {
    auto store = records_store::open(data.file("records.sqlite3"), nullptr);
    ASSERT_NE(store, nullptr);
    history_plan plan;
    plan.runs = 300;
    plan.days = 20;
    ASSERT_TRUE(write_history(*store, plan));
  }
  replay_options o;
  o.arguments = {"--data-dir", data.path()};
  replay_result r = run_replay("stats big.png\nstats large.png 1920 1200\nctrl 82\nmenu 30\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  for (auto [name, width, height] : {std::tuple{"big.png", 1100, 820}, std::tuple{"large.png", 1920, 1200}}) {
    std::string png = read_file(r.work_path(name));
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](int at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), width) << name;
    EXPECT_EQ(be32(20), height) << name;
  }
  EXPECT_EQ(r.states().size(), 1u) << "Ctrl+R and the menu item opened the window and the tutor went on";
  replay_result bad = run_replay("stats a.png 100 100\n", o);
  EXPECT_EQ(bad.exit_status, 2);
  // Below its minimum it says so rather than write another size.
  replay_result small = run_replay("stats a.png 640 480\n", o);
  EXPECT_EQ(small.exit_status, 2);
  EXPECT_NE(small.errors.find("the statistics window cannot be drawn at 640 x 480: it needs at least "),
            std::string::npos)
      << small.errors;
  EXPECT_NE(access(small.work_path("a.png").c_str(), F_OK), 0);
}

// The heat map's scale as a person reads it: white for no miss, full red at
// a tenth or at the worst key's rate when higher, a key between in
// proportion; never-pressed keys grey, apart from the white of 0%.
TEST(statistics_window, the_heat_map_tints_each_key_by_its_place_on_the_scale) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(214, 39, 40), blue = RGB(31, 96, 196);
  COLORREF tints[256];
  // A 2%, S 5%, D 20% (the worst), F none in 50, J never pressed.
  std::vector<key_total> keys = {
      {KEY_A, 98, 2, 0, 0}, {'D', 80, 20, 0, 0}, {'F', 50, 0, 0, 0}, {KEY_S, 95, 5, 0, 0}};
  heat_map_tints(keys, false, tints);
  EXPECT_EQ(tints['D'], red) << "the worst key is full red";
  EXPECT_EQ(tints['F'], white) << "no miss is white";
  // A tenth and a quarter of the way from white to red.
  EXPECT_EQ(tints[KEY_A], RGB(251, 233, 234));
  EXPECT_EQ(tints[KEY_S], RGB(245, 201, 201));
  EXPECT_EQ(tints['J'], UNPRACTISED_TINT);
  EXPECT_NE(UNPRACTISED_TINT, white);
  // A rare slip alone is a fifth of the way to the top of a tenth.
  heat_map_tints({{KEY_A, 98, 2, 0, 0}}, false, tints);
  EXPECT_EQ(tints[KEY_A], RGB(247, 212, 212));
  // Key times: white at the quickest key's mean, full blue at the slowest's.
  keys = {{KEY_A, 10, 0, 10, 2000}, {KEY_S, 10, 0, 10, 3000}, {'D', 10, 0, 10, 4000}, {'F', 5, 0, 0, 0}};
  heat_map_tints(keys, true, tints);
  EXPECT_EQ(tints[KEY_A], white);
  EXPECT_EQ(tints['D'], blue);
  EXPECT_EQ(tints[KEY_S], RGB(143, 176, 226));
  EXPECT_EQ(tints['F'], UNPRACTISED_TINT) << "no time of its own";
}

std::string history_file(const temp_dir& dir, int runs, const std::string& folder = ".", int days = 30) {
  std::string path = dir.file(folder + "/records.sqlite3");
  auto store = records_store::open(path, nullptr);
  history_plan plan;
  plan.runs = runs;
  plan.days = days;
  EXPECT_TRUE(store != nullptr && write_history(*store, plan));
  return path;
}

// The window reads records it may not write, changing nothing in them, and
// finds none (making no file) where there is none yet; a file it cannot
// read is said so.
TEST(statistics_window, reads_records_it_may_not_write_and_makes_none) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  const long now = 1766188800;
  auto shows = [&](const std::string& db, const std::string& part) {
    for (const std::string& text : statistics_texts(db.c_str(), now))
      if (text.find(part) != std::string::npos) return true;
    return false;
  };
  struct readable {
    const char* name;
    std::string db, locked;
  };
  const readable cases[] = {
      {"a read-only file", history_file(dir, 3, "file"), dir.file("file/records.sqlite3")},
      {"in a read-only folder", history_file(dir, 3, "folder"), dir.file("folder")}};
  for (const readable& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = read_file(c.db);
    locked_path lock(c.locked);
    if (!lock.locked()) GTEST_SKIP() << "this file system cannot make a file read-only";
    EXPECT_TRUE(shows(c.db, "（3回）")) << "the three runs are counted";
    EXPECT_FALSE(shows(c.db, "記録を読めません"));
    EXPECT_TRUE(read_file(c.db) == before) << "the records were changed";
  }
  const std::string none = dir.file("none/records.sqlite3");
  EXPECT_FALSE(shows(none, "記録を読めません"));
  EXPECT_TRUE(shows(none, "（0回）"));
  EXPECT_NE(access(dir.file("none").c_str(), F_OK), 0) << "nothing was made";
  ASSERT_TRUE(write_file(dir.file("not.sqlite3"), std::string(4096, 'x')));
  EXPECT_TRUE(shows(dir.file("not.sqlite3"), "記録を読めません"));
  stop_program();
}

// At its minimum and at a large size, with a history and with none: every
// part inside the window and over no other, no text cut or elided (its
// pixels are what the part draws alone).
TEST(statistics_window, at_every_size_from_its_minimum_nothing_overlaps_and_no_text_is_cut) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  const long now = 1766188800;
  for (std::string db : {history_file(dir, 600), dir.file("none.sqlite3")}) {
    SCOPED_TRACE(db);
    int w = 0, h = 0;
    statistics_minimum_size(db.c_str(), now, &w, &h);
    EXPECT_GT(w, 600);
    EXPECT_GT(h, 400);
    for (auto [width, height] : {std::pair{w, h}, std::pair{w + 37, h + 91}, std::pair{1920, 1200}}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      std::vector<std::string> faults = statistics_layout_faults(db.c_str(), now, width, height);
      for (const std::string& f : faults) ADD_FAILURE() << f;
    }
  }
  stop_program();
}

// What openbox draws round a window: a border of 1 a side, a caption of 20
// and 5 below.
constexpr window_borders openbox_borders{1, 20, 1, 5};

// Over four months of practice (the pictures' history, whose figures are
// the widest), the window at its smallest fits a 1024 x 768 screen with a
// panel of 30 pixels, frame and all, and is whole there.
TEST(statistics_window, at_its_minimum_it_fits_a_small_screen_with_its_frame) {
  temp_dir dir;
  start_program(dir.path(), course_table());
  const std::string db = history_file(dir, 4000, ".", 120);
  const long now = 1766188800;
  int w = 0, h = 0;
  statistics_minimum_size(db.c_str(), now, &w, &h);
  const auto& b = openbox_borders;
  EXPECT_LE(w + b.left + b.right, 1024) << w << " x " << h;
  EXPECT_LE(h + b.top + b.bottom, 768 - 30) << w << " x " << h;
  for (const std::string& f : statistics_layout_faults(db.c_str(), now, w, h)) ADD_FAILURE() << f;
  stop_program();
}

// Beside the tutor where it fits, else against the screen's edge, and
// always inside the area the panels leave; a kept place moved back in.
TEST(window_placement, a_window_opens_beside_the_tutor_and_always_inside_the_screen) {
  const window_place screen{0, 0, 1920, 1200};
  struct place_case {
    const char* name;
    window_place main;
    int width, height;
    window_place area;
    window_place expected;
  };
  const place_case cases[] = {
      {"right of it", {100, 100, 656, 530}, 1100, 820, screen, {756, 100, 1100, 820}},
      {"left of it", {1200, 100, 656, 530}, 1100, 820, screen, {100, 100, 1100, 820}},
      {"neither side: against the right edge, up from the bottom",
       {820, 393, 656, 530},
       1100,
       820,
       screen,
       {820, 380, 1100, 820}},
      {"a panel on the left", {100, 100, 656, 530}, 1100, 820, {64, 0, 1856, 1200}, {756, 100, 1100, 820}},
      {"a low screen: cut to it", {0, 0, 656, 530}, 1100, 820, {0, 0, 1280, 800}, {180, 0, 1100, 800}},
      {"never below its minimum", {0, 0, 656, 530}, 1100, 820, {0, 0, 800, 600}, {0, 0, 1026, 703}},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.name);
    window_place p = place_beside(c.main, c.width, c.height, c.area, 1026, 703);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
  }
  window_place kept = place_kept({3000, 2000, 1100, 820}, screen);
  EXPECT_EQ((std::vector<int>{kept.x, kept.y, kept.width, kept.height}),
            (std::vector<int>{820, 380, 1100, 820}));
  kept = place_kept({-300, -50, 4000, 3000}, screen);
  EXPECT_EQ((std::vector<int>{kept.x, kept.y, kept.width, kept.height}),
            (std::vector<int>{0, 0, 1920, 1200}));
}

// A window of the program opens where it was kept, else beside the tutor,
// else at the corner of the free area; the whole of it with the window
// manager's borders is inside the free area, its client area never below
// its minimum.
TEST(window_placement, a_window_opens_with_its_frame_inside_the_free_area) {
  const window_borders& borders = openbox_borders;
  const window_place screen{0, 0, 800, 600}, panel{0, 0, 1024, 738};
  struct open_case {
    const char* name;
    window_place kept, main;
    window_place area;
    int min_width, min_height;
    window_place expected;
  };
  const open_case cases[] = {
      {"kept, inside", {100, 100, 400, 300}, {}, screen, 320, 240, {100, 100, 400, 300}},
      {"kept past the corner", {5000, 4000, 400, 300}, {}, screen, 320, 240, {399, 295, 400, 300}},
      {"kept larger than the area", {0, 0, 1100, 820}, {}, panel, 0, 0, {1, 20, 1022, 713}},
      {"beside the tutor", {}, {100, 50, 402, 505}, screen, 0, 0, {503, 70, 200, 120}},
      {"neither kept nor beside: the corner", {}, {}, panel, 0, 0, {1, 20, 200, 120}},
      {"never below the minimum", {}, {}, screen, 1000, 700, {1, 20, 1000, 700}},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.name);
    window_place p = open_place(c.kept, c.main, 200, 120, c.area, borders, c.min_width, c.min_height);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
  }
}

}  // namespace
