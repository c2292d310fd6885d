// The 30-key practice-string generator, and the key plans it draws from.
#pragma once

#include <span>

constexpr int PRACTICE_LENGTH = 30;

extern int practice_string[PRACTICE_LENGTH];
extern int practice_cursor;
extern int miss_counts[48];
// The index of the last practice key the lesson's strings may hold (11 for
// the home row's 12 keys): the keys whose misses count.
extern int key_count;

// What a drill practises, as practice-key indexes (keyboard/key_tables.h).
// The plain way shares the 30 entries out over the groups, in their order;
// the adaptive way walks `keys` in order and repeats the missed ones.
struct key_group {
  std::span<const int> keys;
  int share;
};
struct key_plan {
  std::span<const int> keys;  // every key its strings may hold
  std::span<const key_group> groups;
  // The letters-and-digits setting leaves the symbol keys (is_excluded_key)
  // out of the strings.
  bool trimmed_by_key_set;
  // Every key is struck with Shift: the strings ask for the characters
  // Shift gives.
  bool shifted;
};

// The four plans of the course's drills: the home row; with the upper row;
// with the lower row; with the number row.
extern const key_plan home_row_plan, upper_row_plan, lower_row_plan, number_row_plan;

// The last practice key of the plan, the key_count it gives.
int plan_last_key(const key_plan& plan);
// The plan the lesson's strings come from; key_count follows it.
void use_key_plan(const key_plan& plan);
// The plan in use, null when the key range was set without one.
const key_plan* current_key_plan();
// The character a practice key of the string stands for in the plan in use:
// its own, or what Shift gives in a shifted plan.
char practice_shown_char(int index);
bool practice_is_shifted();

void pr_string(bool adaptive);
// The misses of the plan's keys (without a plan, of keys 0..key_count).
int miss_total();
// key_count, limited to the last of the 48 counters.
int last_counted_key();
// The key of the plan with the most misses; the earliest among equals.
int most_missed_key();
bool is_symbol_key(int index);
bool is_excluded_key(int index);

// The internal steps, exposed for the tests.
// The plain way's quotas of the plan, which add up to 30.
void plan_quotas(const key_plan& plan, int* key_quota);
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
