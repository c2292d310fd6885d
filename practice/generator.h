// The 30-key practice-string generator.
#pragma once

constexpr int PRACTICE_LENGTH = 30;

extern int practice_string[PRACTICE_LENGTH];
extern int practice_cursor;
extern int miss_counts[48];
extern int key_count;

void pr_string(bool adaptive);
bool is_symbol_key(int index);
bool is_excluded_key(int index);

// The internal steps, exposed for the tests.
void plan_home_row(int* key_quota);
void plan_upper_row(int* key_quota);
void plan_lower_row(int* key_quota);
void plan_number_row(int* key_quota);
void break_doubles();
void filter_keys();
int random_index(int n);  // (rand * n) / 32768
