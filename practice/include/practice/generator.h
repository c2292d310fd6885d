// The 30-key practice-string generator.
#pragma once

constexpr int PRACTICE_LENGTH = 30;

extern int practice_string[PRACTICE_LENGTH];
extern int practice_cursor;
extern int miss_counts[48];
extern int key_count;

void pr_string(bool adaptive);
// The misses of keys 0..key_count, the keys the lesson's strings can hold.
int miss_total();
// key_count, limited to the last of the 48 counters.
int last_counted_key();
// The key of 0..key_count with the most misses; the lowest index among equals.
int most_missed_key();
bool is_symbol_key(int index);
bool is_excluded_key(int index);

// The internal steps, exposed for the tests.
void plan_home_row(int* key_quota);
void plan_upper_row(int* key_quota);
void plan_lower_row(int* key_quota);
void plan_number_row(int* key_quota);
// Draws the 30 entries from quotas that add up to 30.
void draw_from_quotas(int* key_quota);
// The adaptive string before its shuffle: the ordered half, the copies in
// proportion to the misses, the most-missed key to the end.
void lay_out_adaptive(int total, int most_missed);
void break_doubles();
void filter_keys();
int random_index(int n);  // (rand * n) / 32768

// Back to the start values (all zero), for a fresh program in the same
// process.
void reset_generator_state();
