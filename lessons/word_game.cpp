// Step 5: the word game.
#include "lessons/word_game.h"

#include "core/settings.h"
#include "lessons/lessons.h"

int game_state = 0;
int result_kind = 0;
// Zero-filled, so it starts as an empty string; at most 119 bytes fit before the terminator.
char game_text[120] = {};
int text_cursor = 0;
int run_misses = 0, run_keystrokes = 0, run_speed = 0, run_miss_rate = 0;
int word_count = 0;
int words_file = 0;

// External only because the header declares it extern first; a const array is otherwise local to
// its file. Indexes run 0 to 10.
const int level_targets[11] = {60, 80, 100, 120, 150, 180, 210, 240, 270, 300, 360};

void start_run(HDC, int) {}
void read_words() {}
bool text_key_matches(int) { return false; }
bool advance_text() { return false; }
void draw_text_lines(HDC, int) {}
void draw_stats(HDC) {}
void close_word_list() {}
void word_game_step(HDC, int, int) {}
