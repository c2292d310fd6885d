// State of the word game, read by tests and the scripted runner.
#pragma once

#include "platform/win.h"

extern const int level_targets[11];

void start_run(HDC surface, int new_state);
void read_words();
bool text_key_matches(int key);
bool advance_text();
void draw_text_lines(HDC surface, int wrong_key);
void draw_stats(HDC surface);
// Characters a minute so far: text_cursor over the seconds counted, which
// must not be 0.
int speed_now();
// Closes the word list at shutdown when it was opened.
void close_word_list();

// The word list: the built-in words (CR LF after each), the buffer the
// words are cut out of in place, and the entries found in it.
constexpr int BUILTIN_WORDS_LENGTH = 931;
constexpr int WORD_BUFFER_SIZE = 4096;
constexpr int WORD_TABLE_SIZE = 512;
extern const char builtin_words[BUILTIN_WORDS_LENGTH + 1];

// Game states and result kinds.
constexpr int GAME_INTRO = 0;
constexpr int GAME_RUNNING = 1;
constexpr int GAME_RESULT = 2;
constexpr int RESULT_TOO_MANY_MISSES = 0;
constexpr int RESULT_TOO_SLOW = 1;
constexpr int RESULT_LEVEL_UP = 2;
constexpr int RESULT_TOP_CLEARED = 3;
constexpr int RESULT_MAX_LEVEL = 4;
constexpr int TOP_LEVEL = 10;  // above it the level is MAX

// The game's state in one place, so that one assignment starts it over.
struct word_game_state {
  int state = GAME_INTRO;
  int result_kind = 0;
  char text[120] = {};
  int text_cursor = 0;
  int misses = 0, keystrokes = 0, speed = 0, miss_rate = 0;
  int word_count = 0;
  int words_file = 0;
  char word_buffer[WORD_BUFFER_SIZE + 1] = {};
  char* word_table[WORD_TABLE_SIZE] = {};
};
extern word_game_state word_game;
// The names the game, the tests and the runner use.
inline int& game_state = word_game.state;
inline int& result_kind = word_game.result_kind;
inline char (&game_text)[120] = word_game.text;
inline int& text_cursor = word_game.text_cursor;
inline int& run_misses = word_game.misses;
inline int& run_keystrokes = word_game.keystrokes;
inline int& run_speed = word_game.speed;
inline int& run_miss_rate = word_game.miss_rate;
inline int& word_count = word_game.word_count;
inline int& words_file = word_game.words_file;
inline char (&word_buffer)[WORD_BUFFER_SIZE + 1] = word_game.word_buffer;
inline char* (&word_table)[WORD_TABLE_SIZE] = word_game.word_table;

// A ladder of levels, each with its target speed (characters a minute), and
// the top level; above it the level is MAX and has no target. The word game
// and the Japanese course judge their runs and title their screens by one.
struct level_ladder {
  const int* targets;  // top_level + 1 entries
  int top_level;
};
// The word game's ladder: levels 0 to TOP_LEVEL.
extern const level_ladder game_ladder;
// "レベル %d", or "レベル MAX" above the top: the level as the screens and
// the result line name it.
void format_level(char* text, int size, const level_ladder& ladder, int level);
// "レベル %d --- 目標:毎分 %d 字", or "レベル MAX --- 目標:無限" above the top.
void format_level_title(char* title, int size, const level_ladder& ladder, int shown_level);
// The result kind of a run at the level: MAX above the top, too many misses
// above a miss rate of 10, too slow below the target, else a level-up.
int judge_run(const level_ladder& ladder, int run_level, int speed, int miss_rate);
bool is_level_up(int kind);
// Whether a judged run counts as passed in the records: a level-up, or
// above the top level, where there is no target, a miss rate a pass allows.
bool run_passed(int kind, int miss_rate);
// The level the result screen's title names, given the level after the run.
int result_title_level(int kind, int level_now);
// The result message below the statistics; a level-up names the target of
// level_now, the new level.
void draw_result_message(HDC surface, const level_ladder& ladder, int kind, int level_now);

// Back to the start values, for a fresh program in the same process; a word
// list still open is closed.
void reset_word_game_state();
