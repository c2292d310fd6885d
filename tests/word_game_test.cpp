// The word game: the word list and the texts built from it, the result of a
// run at the edges of the targets and the miss rate, and what the screen
// shows while a run goes on.
//
// Sections:
//   1. Helpers: a working folder with words.txt, the program in-process
//   2. The built-in list and its texts
//   3. Word files: line ends, blanks, kana, oversized and empty lists
//   4. Runs: targets, miss rates, the top level and MAX
//   5. The running screen: wrong keys, the speed read-out, a new run
//   6. Whole runs through the scripted runner
#include "lessons/word_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/timer.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"
#include "support/surface_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

// Runs the test in a folder of its own, where the game looks for
// "words.txt", and lets the next read_words load the list afresh.
class word_folder {
 public:
  word_folder() {
    char* here = getcwd(nullptr, 0);
    previous_ = here;
    free(here);
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
    close_word_list();
    words_file = 0;
  }
  ~word_folder() {
    close_word_list();
    words_file = 0;
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
  void write_words(const std::string& contents) { ASSERT_TRUE(write_file(dir_.file("words.txt"), contents)); }
  const temp_dir& dir() const { return dir_; }

 private:
  temp_dir dir_;
  std::string previous_;
};

std::vector<std::string> entries() {
  std::vector<std::string> out;
  for (int k = 0; k < word_count; ++k) out.emplace_back(word_table[k]);
  return out;
}

std::vector<std::string> split_at_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::set<std::string> builtin_capitals() {
  std::set<std::string> words;
  for (const std::string& w : split_at_blanks(builtin_words)) {
    std::string upper = w;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    words.insert(upper);
  }
  return words;
}

// The key that types a character of the game's texts.
int key_for(char c) {
  return c == ' ' ? 32 : static_cast<unsigned char>(c);
}

// The real program in this process, in a folder of its own, with the game's
// step open and the given level in the settings file.
class game_program {
 public:
  explicit game_program(int start_level, const std::string& words = "") {
    if (!words.empty()) folder_.write_words(words);
    write_file(config_.file("ZORVAN.INI"),
               "[nobody]\r\nStep=5\r\nLevel=" + std::to_string(start_level) + "\r\n");
    start_program(config_.path(), course_table());
    platform_test::choose_menu_item(WORD_GAME_STEP);
    settle();
  }
  ~game_program() { stop_program(); }

  void press(int vk) {
    platform_test::key_down(vk);
    settle();
    platform_test::key_up(vk);
    settle();
  }
  void tick() {
    platform_test::fire_timer();
    settle();
  }
  std::string ini() const { return read_file(config_.file("ZORVAN.INI")); }

  // Types the whole text: `per_tick` characters between ticks, `late_ticks`
  // more ticks, then `misses` presses of `miss_key` after the last tick, then
  // the last character.
  void type_run(int per_tick, int misses, int miss_key, int late_ticks = 0) {
    int length = static_cast<int>(std::strlen(game_text));
    for (int i = 0; i < length - 1; ++i) {
      press(key_for(game_text[i]));
      if ((i + 1) % per_tick == 0) tick();
    }
    for (int t = 0; t < late_ticks; ++t) tick();
    for (int m = 0; m < misses; ++m) press(miss_key);
    press(key_for(game_text[length - 1]));
  }

 private:
  word_folder folder_;
  temp_dir config_;
};

// ---------------------------------------------------------------------------
// 2. The built-in list and its texts
// ---------------------------------------------------------------------------

TEST(builtin_words, holds_the_listed_words_each_ended_by_cr_lf) {
  EXPECT_EQ(std::strlen(builtin_words), 931u);
  std::string all = builtin_words;
  int lines = 0;
  for (std::size_t p = 0; p < all.size(); ++lines) {
    std::size_t end = all.find("\r\n", p);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - p, 11u);
    p = end + 2;
  }
  EXPECT_EQ(lines, 155);
  EXPECT_EQ(all.substr(0, 12), "all\r\nand\r\nap");
  EXPECT_EQ(all.substr(all.size() - 10), "you\r\nzoo\r\n");
}

TEST(builtin_words, every_text_is_made_of_capital_words_with_single_blanks) {
  word_folder folder;  // no words.txt
  const std::set<std::string> words = builtin_capitals();
  for (long seed : {0L, 1L, 2L, 777L, 12345L, 32767L, 32768L, 65535L, 65536L, 1700000000L, 1700000001L}) {
    for (int run = 0; run < 20; ++run) {
      platform_test::set_clock(seed + run);
      read_words();
      SCOPED_TRACE(game_text);
      EXPECT_EQ(word_count, 155);
      EXPECT_EQ(text_cursor, 0);
      std::string text = game_text;
      EXPECT_GE(text.size(), 108u);
      EXPECT_LE(text.size(), 119u);
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      EXPECT_EQ(text.find("  "), std::string::npos);
      for (const std::string& w : split_at_blanks(text)) EXPECT_TRUE(words.count(w)) << w;
    }
  }
}

TEST(builtin_words, same_clock_gives_the_same_text) {
  word_folder folder;
  platform_test::set_clock(4242);
  read_words();
  std::string first = game_text;
  platform_test::set_clock(4243);
  read_words();
  EXPECT_NE(first, game_text);
  platform_test::set_clock(4242);
  read_words();
  EXPECT_EQ(first, game_text);
}

// ---------------------------------------------------------------------------
// 3. Word files
// ---------------------------------------------------------------------------

struct word_file_case {
  const char* name;
  std::string contents;
  std::vector<std::string> expected;  // the entries, in order
};

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += piece;
  return out;
}

TEST(word_file, lines_become_entries) {
  const std::string kana = SJ("tennis テニス ホテル ツバメ");  // trail bytes 0x65, 0x6A, 0x7A, 0x63...
  const std::string kana_upper = SJ("TENNIS テニス ホテル ツバメ");
  const std::string line119 = repeated("ab ", 39) + "ab";  // 119 characters
  const std::string line119_upper = repeated("AB ", 39) + "AB";
  const word_file_case cases[] = {
      {"CR LF", "cat\r\ndog\r\n", {"CAT", "DOG"}},
      {"LF", "cat\ndog\n", {"CAT", "DOG"}},
      {"lone CR", "cat\rdog\r", {"CAT", "DOG"}},
      {"last line without an end", "cat\r\ndog", {"CAT", "DOG"}},
      {"mixed ends", "a\nb\r\nc\rd", {"A", "B", "C", "D"}},
      {"blanks at the ends go, inner ones stay", "  hello world  \r\n", {"HELLO WORLD"}},
      {"empty and blank lines give empty entries", "cat\r\n\r\n   \r\ndog\r\n", {"CAT", "", "", "DOG"}},
      {"empty lines in an LF file", "cat\n\ndog\n", {"CAT", "", "DOG"}},
      {"tabs are not blanks", "\tcat \t\r\n", {"\tCAT \t"}},
      {"kana keep their bytes", kana + "\r\n", {kana_upper}},
      {"a line of 119 characters fits", line119 + "\r\nab\r\n", {line119_upper, "AB"}},
      {"lines of 120 or more are left out",
       repeated("a", 120) + "\r\ncat\r\n" + repeated("b", 300) + "\n",
       {"CAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    word_folder folder;
    folder.write_words(c.contents);
    read_words();
    EXPECT_EQ(entries(), c.expected);
    EXPECT_GT(words_file, 0);
    EXPECT_TRUE(platform_test::message_boxes().empty());
  }
}

TEST(word_file, hello_world_line_is_typed_with_a_space_in_the_middle) {
  word_folder folder;
  folder.write_words("  hello world  \r\n");
  read_words();
  // Each entry is 11 characters and a blank: ten fit in the 120 bytes.
  EXPECT_EQ(std::string(game_text), repeated("HELLO WORLD ", 9) + "HELLO WORLD");
  EXPECT_TRUE(text_key_matches('H'));
  text_cursor = 5;
  EXPECT_TRUE(text_key_matches(32));
  EXPECT_FALSE(text_key_matches('W'));
}

TEST(word_file, kana_texts_keep_every_byte) {
  word_folder folder;
  const std::string kana = SJ("ナツ ホテル");
  folder.write_words(kana + "\r\n");
  read_words();
  std::string text = game_text;
  ASSERT_GE(text.size(), kana.size());
  EXPECT_EQ(text.substr(0, kana.size()), kana);
  // No key of the keyboard's letters, digits and signs types a kana byte:
  // every one of them is a miss there.
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) EXPECT_FALSE(text_key_matches(practice_key_codes[i])) << i;
  EXPECT_FALSE(text_key_matches(32));
}

TEST(word_file, a_119_character_entry_is_a_whole_text) {
  word_folder folder;
  std::string line = repeated("x", 119);
  folder.write_words(line);
  read_words();
  EXPECT_EQ(std::string(game_text), repeated("X", 119));
}

// Lists that leave nothing to type give way to the built-in words.
TEST(word_file, lists_without_a_typable_entry_use_the_built_in_words) {
  const word_file_case cases[] = {
      {"empty file", "", {}},
      {"only blank lines", "\r\n   \r\n\n\r  \n", {}},
      {"only entries too long", repeated("a", 120) + "\r\n" + repeated("b", 200) + "\r\n", {}},
  };
  const std::set<std::string> words = builtin_capitals();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    word_folder folder;
    folder.write_words(c.contents);
    platform_test::set_clock(99);
    read_words();
    EXPECT_EQ(word_count, 155);
    std::string text = game_text;
    EXPECT_GE(text.size(), 108u);
    for (const std::string& w : split_at_blanks(text)) EXPECT_TRUE(words.count(w)) << w;
  }
}

// Only the first 4096 bytes are read, and of them only whole lines: a line
// the limit cuts would be a broken word in the game. Forty lines of 98
// letters and CR LF come first (4000 bytes), then the line the limit meets.
TEST(word_file, only_the_whole_lines_of_the_first_4096_bytes_are_read) {
  const std::string forty = repeated(repeated("q", 98) + "\r\n", 40);
  struct limit_case {
    const char* what;
    std::string last;  // what follows the forty lines
    int entries;
    std::string last_entry;
  };
  const limit_case cases[] = {
      {"cut inside a line: the line is left out", repeated("w", 98) + "\r\n", 40, repeated("Q", 98)},
      {"cut before a line's CR LF", repeated("w", 96) + "\r\nzz\r\n", 41, repeated("W", 96)},
      {"cut between CR and LF", repeated("w", 95) + "\r\nzz\r\n", 41, repeated("W", 95)},
      {"a last line of 4096 bytes without a line end", repeated("w", 96), 41, repeated("W", 96)},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.what);
    word_folder folder;
    folder.write_words(forty + c.last);
    read_words();
    ASSERT_EQ(word_count, c.entries);
    EXPECT_EQ(std::string(word_table[word_count - 1]), c.last_entry);
    EXPECT_EQ(word_buffer[WORD_BUFFER_SIZE], '\0');
  }
}

TEST(word_file, lines_beyond_the_512th_are_ignored) {
  word_folder folder;
  std::string contents;
  for (int k = 0; k < 700; ++k) contents += (k < 512 ? "ab\n" : "zz\n");
  folder.write_words(contents);
  read_words();
  EXPECT_EQ(word_count, WORD_TABLE_SIZE);
  EXPECT_EQ(std::string(word_table[511]), "AB");
  EXPECT_EQ(std::string(game_text).find("ZZ"), std::string::npos);
}

TEST(word_file, is_loaded_once_and_kept_open_until_closed) {
  word_folder folder;
  folder.write_words("cat\r\n");
  read_words();
  int handle = words_file;
  EXPECT_GT(handle, 0);
  folder.write_words("dog\r\n");
  read_words();
  EXPECT_EQ(words_file, handle);
  EXPECT_EQ(entries(), std::vector<std::string>{"CAT"});
  close_word_list();
  EXPECT_EQ(words_file, 0);
}

// A folder in the list's place once opened and then failed to read, which
// gave "can't read words". The platform's reader now takes regular files
// only, so the folder fails at the open, as a missing file does: the
// built-in words serve, without a message. (No file a test can make fails
// after a good open; only a disk's own error reaches the message now.)
TEST(word_file, a_folder_in_its_place_is_refused_at_the_open_and_the_built_in_words_serve) {
  word_folder folder;
  ASSERT_EQ(mkdir(folder.dir().file("words.txt").c_str(), 0700), 0);
  platform_test::reset();
  read_words();
  EXPECT_EQ(words_file, HFILE_ERROR);
  EXPECT_TRUE(platform_test::message_boxes().empty());
  EXPECT_EQ(word_count, 155);
  EXPECT_EQ(std::string(word_table[0]), "ALL");
}

// ---------------------------------------------------------------------------
// 4. Runs
// ---------------------------------------------------------------------------

// The decision takes the speed and miss rate of the statistics' last
// repaint, so each case types the text `per_tick` keys between ticks and
// strikes its misses (with Shift, which types nothing) after the last tick.
struct run_case {
  const char* name;
  int start_level;
  std::string words;
  int per_tick;
  int misses;
  int expected_kind;
  int expected_level;
  const char* expected_ini_level;  // "Level=" value afterwards
  int late_ticks = 0;              // ticks after the typing, before the misses
};

TEST(game_run, result_depends_on_the_target_and_the_miss_rate) {
  const std::string ab = "ab\r\n";  // a text of 40 "AB": 119 characters
  const run_case cases[] = {
      // 118 keys at two a tick: 120 a minute, level 3's target exactly.
      {"target reached exactly", 3, ab, 2, 0, RESULT_LEVEL_UP, 4, "4"},
      {"below the target", 4, ab, 2, 0, RESULT_TOO_SLOW, 4, "4"},
      // 117 keys in 39 ticks: 180 a minute, level 5's target exactly; a
      // tick later, 118 keys in 40 ticks are 177.
      {"level 5's target reached exactly", 5, ab, 3, 0, RESULT_LEVEL_UP, 6, "6"},
      {"a second short of level 5's target", 5, ab, 3, 0, RESULT_TOO_SLOW, 5, "5", 1},
      // 107 + 13 = 120 keystrokes at the last repaint: 13 misses are 10.8%,
      // shown as 10, which passes.
      {"13 misses in 120 keystrokes", 0, repeated("a", 108), 107, 13, RESULT_LEVEL_UP, 1, "1"},
      // 106 + 14 = 120: 11.6%, shown as 11: too many.
      {"14 misses in 120 keystrokes", 0, repeated("a", 107), 106, 14, RESULT_TOO_MANY_MISSES, 0, "0"},
      {"the top level cleared", 10, ab, 6, 0, RESULT_TOP_CLEARED, 11, "11"},
      {"no target above it", 11, ab, 1, 0, RESULT_MAX_LEVEL, 11, "11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game_program game(c.start_level, c.words);
    ASSERT_EQ(current_step, 5);
    game.press(KEY_SPACE);
    ASSERT_EQ(game_state, GAME_RUNNING);
    int length = static_cast<int>(std::strlen(game_text));
    game.type_run(c.per_tick, c.misses, VK_SHIFT, c.late_ticks);
    EXPECT_EQ(game_state, GAME_RESULT);
    EXPECT_EQ(result_kind, c.expected_kind);
    EXPECT_EQ(level, c.expected_level);
    EXPECT_EQ(run_misses, c.misses);
    EXPECT_EQ(run_keystrokes, length + c.misses);
    EXPECT_FALSE(timer_active);
    EXPECT_NE(game.ini().find(std::string("Level=") + c.expected_ini_level), std::string::npos) << game.ini();
  }
}

TEST(game_run, speed_and_miss_rate_are_those_of_the_last_repaint) {
  game_program game(0, "ab\r\n");
  game.press(KEY_SPACE);
  game.press('A');
  game.press('B');
  game.tick();
  EXPECT_EQ(run_speed, 2 * 60);
  game.press(KEY_SPACE);
  game.press('A');  // no repaint: the read-out keeps the last figure
  EXPECT_EQ(run_speed, 120);
  game.press('Q');  // a miss repaints
  EXPECT_EQ(run_speed, 4 * 60);
  EXPECT_EQ(run_miss_rate, 1 * 100 / 5);
}

// Pixels of a band of the client area.
std::vector<COLORREF> band(int top, int bottom) {
  std::vector<COLORREF> out;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < client_width; ++x) out.push_back(platform_test::client_pixel(x, y));
  }
  return out;
}

// Blanks a band and draws the expected picture into it with `draw`.
template <typename Draw>
std::vector<COLORREF> expected_band(int top, int bottom, Draw draw) {
  HDC dc = GetDC(main_window);
  HGDIOBJ displaced = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, -1, top - 1, client_width + 1, bottom + 1);  // outline outside the band
  SelectObject(dc, displaced);
  draw(dc);
  ReleaseDC(main_window, dc);
  return band(top, bottom);
}

// A key redraws only the progress places it changed, and a miss asks for
// only the statistics it changed to be repainted: what that leaves must be
// what a repaint of the whole window draws. Right keys with misses among
// them, over the end of the first line; then a miss, whose statistics are
// the latest (a right key leaves the figures of the last repaint standing,
// so only the progress is compared after one).
TEST(game_screen, what_a_key_redraws_is_what_a_whole_repaint_draws) {
  game_program game(0);
  game.press(KEY_SPACE);
  auto repainted = [] {
    HDC dc = GetDC(main_window);
    invalidate_all(dc);
    ReleaseDC(main_window, dc);
    settle();
  };
  const int text_top = 5 * row_height;
  for (int i = 0; i < 44; ++i) {
    if (i % 7 == 3) game.press('1');  // the built-in words have no digits
    game.press(key_for(game_text[i]));
  }
  std::vector<COLORREF> typed = band(text_top, client_height);
  repainted();
  EXPECT_EQ(typed, band(text_top, client_height));
  game.press('1');
  std::vector<COLORREF> stats = band(0, text_top);
  repainted();
  EXPECT_EQ(stats, band(0, text_top));
}

// A miss or a tick repaints the numbers it may change and nothing more of
// the statistics, whatever their lengths: through 9 to 10 and 99 to 100
// misses (a count of three digits begins a digit further left), a miss rate
// falling from 100 % to one digit, over 100 seconds, with right keys
// between that move the speed on. After each, the statistics are what a
// whole repaint draws, and what went to the screen is a few cells of digits
// and the progress, not the lines of the statistics.
TEST(game_screen, a_miss_or_a_tick_repaints_only_the_numbers_at_every_length) {
  game_program game(0);
  game.press(KEY_SPACE);
  const int text_top = 5 * row_height;
  auto whole_repaint = [&] {
    std::vector<COLORREF> shown = band(0, text_top);
    HDC dc = GetDC(main_window);
    invalidate_all(dc);
    ReleaseDC(main_window, dc);
    settle();
    return shown == band(0, text_top);
  };
  auto sent = [] {
    long long area = 0;
    for (const RECT& r : platform_test::take_flushed_rects())
      area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return area;
  };
  // Four numbers of four cells, the two progress places and their blanks,
  // each a cell of the statistics' font (the text's is no larger).
  const long long cell = static_cast<long long>(key_width / 3 + 2) * (2 * row_height / 3);
  const long long most = 4 * 5 * cell + 4 * cell;
  int typed = 0;
  for (int i = 1; i <= 110; ++i) {
    SCOPED_TRACE("miss " + std::to_string(i));
    if (i % 10 == 0) game.press(key_for(game_text[typed++]));
    platform_test::take_flushed_rects();
    game.press('1');  // the built-in words have no digits
    EXPECT_LE(sent(), most);
    ASSERT_TRUE(whole_repaint()) << "a miss left other statistics than a repaint draws";
    if (i % 3 == 0) {
      platform_test::take_flushed_rects();
      game.tick();
      EXPECT_LE(sent(), most);
      ASSERT_TRUE(whole_repaint()) << "a tick left other statistics than a repaint draws";
    }
  }
  EXPECT_EQ(run_misses, 110);
  EXPECT_GE(remaining_seconds, 36);
}

TEST(game_run, result_screen_names_the_level_cleared_and_the_next_target) {
  game_program game(3, "ab\r\n");
  game.press(KEY_SPACE);
  game.type_run(2, 0, VK_SHIFT);
  ASSERT_EQ(result_kind, RESULT_LEVEL_UP);

  int title_bottom = row_height * 3 / 2;
  std::vector<COLORREF> title = band(0, title_bottom);
  EXPECT_EQ(title, expected_band(0, title_bottom,
                                 [](HDC dc) { draw_title(dc, SJ("レベル 3 --- 目標:毎分 120 字")); }));

  int top = 5 * row_height, bottom = client_height - row_height;
  std::vector<COLORREF> message = band(top, bottom);
  EXPECT_EQ(message, expected_band(top, bottom, [&](HDC dc) {
              HFONT displaced = SelectObject(dc, medium_kana_font);
              SetTextColor(dc, DARK_BLUE);
              RECT area{key_width, top, client_width - key_width, bottom};
              DrawText(
                  dc,
                  SJ("\nおめでとうございます！目標達成です！！\n\n次のレベルに進みます\n\n次の目標は毎分 150 "
                     "字です。\n\nSpaceキーを押して練習を始めてください"),
                  -1, &area, DT_CENTER);
              SelectObject(dc, displaced);
            }));
}

TEST(game_run, at_max_every_run_shows_the_endless_title) {
  game_program game(11, "ab\r\n");
  game.press(KEY_SPACE);
  int title_bottom = row_height * 3 / 2;
  auto max_title = [](HDC dc) { draw_title(dc, SJ("レベル MAX --- 目標:無限")); };
  std::vector<COLORREF> running = band(0, title_bottom);
  EXPECT_EQ(running, expected_band(0, title_bottom, max_title));
  game.type_run(100, 0, VK_SHIFT);
  EXPECT_EQ(result_kind, RESULT_MAX_LEVEL);
  game.tick();                                    // no timer runs now: nothing changes
  platform_test::choose_menu_item(NEXT_COMMAND);  // Next: a new run, no level written
  settle();
  std::vector<COLORREF> again = band(0, title_bottom);
  EXPECT_EQ(again, expected_band(0, title_bottom, max_title));
  EXPECT_NE(game.ini().find("Level=11"), std::string::npos);
}

// ---------------------------------------------------------------------------
// 5. The running screen
// ---------------------------------------------------------------------------

int red_pixels(int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF c = platform_test::client_pixel(x, y);
      int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (r > 120 && g < 80 && b < 80) ++n;
    }
  }
  return n;
}

TEST(game_screen, shift_and_a_wrong_space_are_misses_and_space_shows_a_red_dot) {
  game_program game(0, "ab\r\n");
  game.press(KEY_SPACE);
  game.press(VK_SHIFT);
  EXPECT_EQ(run_keystrokes, 1);
  EXPECT_EQ(run_misses, 1);
  EXPECT_EQ(text_cursor, 0);

  // The cell under the first character of the first line.
  int x = 2 * key_width, y = 5 * row_height + row_height * 2 / 3;
  int cell_right = x + key_width / 3 + 2, cell_bottom = y + 2 * row_height / 3;
  game.press(KEY_SPACE);  // the text begins with A
  EXPECT_EQ(run_misses, 2);
  int red_dot = red_pixels(x, y, cell_right, cell_bottom);
  EXPECT_GT(red_dot, 0);
  game.press('A');
  EXPECT_EQ(red_pixels(x, y, cell_right, cell_bottom), 0);
  EXPECT_EQ(text_cursor, 1);
}

TEST(game_screen, speed_shows_from_the_first_tick_of_a_run) {
  game_program game(0, "ab\r\n");
  game.press(KEY_SPACE);
  // The speed figure's place in the first statistics line.
  int y = row_height * 3 / 2;
  // Three digits wide: the label's "文字/分" starts after five blanks.
  auto speed_area = [&] {
    return red_pixels(13 * key_width, y, 13 * key_width + key_width, y + 2 * row_height / 3);
  };
  EXPECT_EQ(speed_area(), 0);
  game.press('A');
  game.press('B');
  game.press(VK_SHIFT);  // a miss repaints, but no second has passed
  EXPECT_EQ(speed_area(), 0);
  game.tick();
  EXPECT_EQ(remaining_seconds, 1);
  EXPECT_EQ(run_speed, 120);
  EXPECT_GT(speed_area(), 0);

  // Next in the middle of a run: a new run from nothing, the old speed kept
  // but not shown until the first tick.
  std::string old_text = game_text;
  platform_test::set_clock(1000);
  platform_test::choose_menu_item(NEXT_COMMAND);
  settle();
  EXPECT_EQ(game_state, GAME_RUNNING);
  EXPECT_EQ(text_cursor, 0);
  EXPECT_EQ(run_misses, 0);
  EXPECT_EQ(run_keystrokes, 0);
  EXPECT_EQ(remaining_seconds, 0);
  EXPECT_EQ(run_speed, 120);
  EXPECT_TRUE(timer_active);
  EXPECT_EQ(speed_area(), 0);
  game.tick();
  EXPECT_GT(speed_area(), 0);
}

TEST(game_screen, previous_leaves_a_run_for_the_introduction) {
  game_program game(0, "ab\r\n");
  game.press(KEY_SPACE);
  EXPECT_TRUE(timer_active);
  platform_test::choose_menu_item(PREVIOUS_COMMAND);
  settle();
  EXPECT_EQ(game_state, GAME_INTRO);
  EXPECT_FALSE(timer_active);
  EXPECT_EQ(current_step, 5);
  platform_test::choose_menu_item(PREVIOUS_COMMAND);
  settle();
  EXPECT_EQ(current_step, 4);
}

// The elapsed seconds and the miss count stand in the blanks before "秒" and
// "回". Two digits start at 4.5 key widths; a longer number starts a digit
// further left for each digit beyond two, so that it never covers the kanji.
class game_stats : public surface_fixture {
 protected:
  void SetUp() override { open_window(640, 480); }
  void TearDown() override {
    remaining_seconds = 0;
    run_misses = 0;
    surface_fixture::TearDown();
  }
  // The statistics as they are drawn, in the band of one line's cells,
  // from `left` to `right`.
  std::vector<COLORREF> stats_band(int seconds, int misses, int line_y, int left, int right) {
    remaining_seconds = seconds;
    run_misses = misses;
    clear();
    draw_stats(surface);
    return pixels(left, line_y, right, line_y + 2 * row_height / 3);
  }
  // The number alone, drawn as the statistics draw it at x.
  std::vector<COLORREF> lone_number(const char* digits, int x, int line_y, int length) {
    clear();
    HFONT displaced = SelectObject(surface, medium_kana_font);
    SetTextColor(surface, CAPTION_RED);
    TextOut(surface, x, line_y, digits, static_cast<int>(std::strlen(digits)));
    SelectObject(surface, displaced);
    return pixels(x, line_y, x + length, line_y + 2 * row_height / 3);
  }
  int digit_advance() {
    HFONT displaced = SelectObject(surface, medium_kana_font);
    ABC widths{};
    GetCharABCWidths(surface, '0', '0', &widths);
    SelectObject(surface, displaced);
    return widths.abcA + static_cast<int>(widths.abcB) + widths.abcC;
  }
};

TEST_F(game_stats, long_numbers_end_where_two_digits_would_and_leave_the_kanji_whole) {
  const int time_y = row_height * 3 / 2, miss_y = row_height * 3;
  const int x = key_width * 9 / 2, advance = digit_advance();
  ASSERT_GT(advance, 0);
  struct stats_case {
    int seconds, misses;
    const char* digits;  // the number looked at
    int y, left;
  };
  const stats_case cases[] = {
      {59, 1, "59", time_y, x},
      {102, 1, "102", time_y, x - advance},
      {1, 100, "100", miss_y, x - advance},
      {1, 1234, "1234", miss_y, x - 2 * advance},
  };
  for (const stats_case& c : cases) {
    SCOPED_TRACE(c.digits);
    int length = static_cast<int>(std::strlen(c.digits)) * advance;
    std::vector<COLORREF> drawn = stats_band(c.seconds, c.misses, c.y, c.left, c.left + length);
    EXPECT_TRUE(drawn == lone_number(c.digits, c.left, c.y, length)) << "the number is not where it belongs";
    // Right of where two digits end, the label is as it is beside a short
    // number: the blank before the kanji and the whole kanji.
    std::vector<COLORREF> beside_long =
        stats_band(c.seconds, c.misses, c.y, x + 2 * advance, x + 5 * advance);
    EXPECT_TRUE(beside_long == stats_band(1, 1, c.y, x + 2 * advance, x + 5 * advance)) << "the kanji is cut";
  }
}

// ---------------------------------------------------------------------------
// 6. Whole runs through the scripted runner
// ---------------------------------------------------------------------------

// The script of a run of the 40 "AB" text, `ticks` ticks after every key.
std::string typed_run_script(int ticks) {
  std::string text = repeated("AB ", 39) + "AB";
  std::string script = "menu 5\nkey 32\nstate\n";
  for (char c : text) {
    script += "key " + std::to_string(key_for(c)) + "\n";
    script += "tick " + std::to_string(ticks) + "\n";
  }
  return script + "state\n";
}

TEST(game_replay, run_typed_at_a_chosen_speed) {
  struct speed_case {
    int ticks_between_keys;
    int expected_speed;
    int expected_kind;
    int expected_level;
  };
  // Level 0 asks for 60 characters a minute: one key a second just does it.
  const speed_case cases[] = {{1, 60, RESULT_LEVEL_UP, 1}, {2, 30, RESULT_TOO_SLOW, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks_between_keys);
    replay_options options;
    options.ini = "[nobody]\nStep=5\n";
    options.files = {{"words.txt", "ab\r\n"}};
    replay_result r = run_replay(typed_run_script(c.ticks_between_keys), options);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    std::vector<json> states = r.states();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["game_state"].as_int(), GAME_RUNNING);
    EXPECT_EQ(states[0]["game_text"].as_string(), repeated("AB ", 39) + "AB");
    EXPECT_EQ(states[0]["word_count"].as_int(), 1);
    const json& end = states[1];
    EXPECT_EQ(end["game_state"].as_int(), GAME_RESULT);
    EXPECT_EQ(end["run_speed"].as_int(), c.expected_speed);
    EXPECT_EQ(end["run_miss_rate"].as_int(), 0);
    EXPECT_EQ(end["result_kind"].as_int(), c.expected_kind);
    EXPECT_EQ(end["level"].as_int(), c.expected_level);
    EXPECT_EQ(end["text_cursor"].as_int(), 119);
    EXPECT_FALSE(end["timer_active"].as_bool());
    bool written = r.ini().find("Level=1") != std::string::npos;
    EXPECT_EQ(written, c.expected_level == 1) << r.ini();
  }
}

}  // namespace
