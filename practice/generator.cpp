// The 30-key practice-string generator.
#include "practice/generator.h"

// Holds the practice state, zero at program start; the functions here leave it and the passed
// quotas untouched, and the queries answer false or 0.
int practice_string[PRACTICE_LENGTH];
int practice_cursor;
int miss_counts[48];
int key_count;

void pr_string(bool) {}
bool is_symbol_key(int) { return false; }
bool is_excluded_key(int) { return false; }
void plan_home_row(int*) {}
void plan_upper_row(int*) {}
void plan_lower_row(int*) {}
void plan_number_row(int*) {}
void break_doubles() {}
void filter_keys() {}
int random_index(int) { return 0; }
