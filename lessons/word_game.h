// State of the word game, read by tests and the scripted runner.
#pragma once

#include "platform/win.h"

extern int game_state;
extern int result_kind;
extern char game_text[120];
extern int text_cursor;
extern int run_misses, run_keystrokes, run_speed, run_miss_rate;
extern int word_count;
extern int words_file;

extern const int level_targets[11];

void start_run(HDC surface, int new_state);
void read_words();
bool text_key_matches(int key);
bool advance_text();
void draw_text_lines(HDC surface, int wrong_key);
void draw_stats(HDC surface);
// Closes the word list at shutdown when it was opened.
void close_word_list();
