// The 30-key practice-string generator.
//
// Sections:
//   1. State, key classes and random numbers
//   2. Miss totals
//   3. Quota plans (the plain way)
//   4. Drawing the string and breaking up doubled keys
//   5. The filter of the adaptive way
//   6. pr_string
#include "practice/generator.h"

#include "host/settings.h"
#include "platform/win.h"

// ---------------------------------------------------------------------------
// 1. State, key classes and random numbers
// ---------------------------------------------------------------------------

int practice_string[PRACTICE_LENGTH];
int practice_cursor;
int miss_counts[48];
int key_count;

namespace {

constexpr int KEY_TOTAL = 48;
constexpr int UNDERSCORE_KEY = 34;  // belongs to no group, never practised
constexpr int NO_KEY = -1;
constexpr int ORDERED_ENTRIES = 15;  // the adaptive string's ordered half
constexpr int SWAP_COUNT = 90;       // the adaptive string's shuffle

constexpr int symbol_keys[] = {10, 11, 22, 23, 34, 45, 46, 47};  // : ] @ [ _ - ^ \.
constexpr int other_excluded_keys[] = {9, 31, 32, 33};           // ; , . /

template <int N>
constexpr bool listed(const int (&keys)[N], int index) {
  for (int key : keys)
    if (key == index) return true;
  return false;
}

// Every generation restarts the generator from the clock so that the same
// second gives the same string.
void seed_from_clock() {
  platform_srand(static_cast<unsigned>(platform_time() & 0xFFFF));
}

}  // namespace

bool is_symbol_key(int index) {
  return listed(symbol_keys, index);
}

bool is_excluded_key(int index) {
  return is_symbol_key(index) || listed(other_excluded_keys, index);
}

int random_index(int n) {
  return platform_rand() * n / 32768;
}

// ---------------------------------------------------------------------------
// 2. Miss totals
// ---------------------------------------------------------------------------

// The key range of the lesson, limited to the counters that exist: a range
// that was never set properly must not read past them.
int last_counted_key() {
  return key_count < KEY_TOTAL ? key_count : KEY_TOTAL - 1;
}

int miss_total() {
  int total = 0;
  for (int k = 0; k <= last_counted_key(); ++k) total += miss_counts[k];
  return total;
}

// Lowest index wins among equal counts.
int most_missed_key() {
  int best = 0;
  for (int k = 1; k <= last_counted_key(); ++k)
    if (miss_counts[k] > miss_counts[best]) best = k;
  return best;
}

namespace {

// ---------------------------------------------------------------------------
// 3. Quota plans
// ---------------------------------------------------------------------------

// The four rows of practice keys, in the order the plans fill them; the
// letters-and-digits set leaves the symbol keys at each row's end out.
struct key_group {
  int start;
  int letters_size;
  int all_size;
};

constexpr key_group key_groups[4] = {
    {0, 9, 12},    // home:   A..L, then ; : ]
    {12, 10, 12},  // upper:  Q..P, then @ [
    {24, 7, 10},   // lower:  Z..M, then , . /
    {35, 10, 13},  // number: 1..0, then - ^ \.
};

int group_size(const key_group& group) {
  return practice_key_set == KEYSET_LETTERS_DIGITS ? group.letters_size : group.all_size;
}

// Shares of the 30 entries per row (home, upper, lower, number).
using row_shares = int[4];
constexpr row_shares home_row_shares = {30, 0, 0, 0};
constexpr row_shares upper_row_shares = {10, 20, 0, 0};
constexpr row_shares lower_row_shares = {7, 8, 15, 0};
constexpr row_shares number_row_shares = {5, 5, 5, 15};

// Each key of a row gets the even part of the row's share; the rest goes one
// unit at a time to keys drawn at random, never twice to the same key.
void share_out(int* key_quota, const row_shares& shares) {
  for (int g = 0; g < 4; ++g) {
    const key_group& group = key_groups[g];
    int n = group_size(group);
    int base = shares[g] / n;
    for (int k = group.start; k < group.start + n; ++k) key_quota[k] = base;
    for (int extra = shares[g] % n; extra > 0; --extra) {
      int k;
      do k = group.start + random_index(n);
      while (key_quota[k] != base);
      key_quota[k] += 1;
    }
  }
}

}  // namespace

void plan_home_row(int* key_quota) {
  share_out(key_quota, home_row_shares);
}
void plan_upper_row(int* key_quota) {
  share_out(key_quota, upper_row_shares);
}
void plan_lower_row(int* key_quota) {
  share_out(key_quota, lower_row_shares);
}
void plan_number_row(int* key_quota) {
  share_out(key_quota, number_row_shares);
}

namespace {

struct quota_plan {
  int key_count;
  void (*fill)(int* key_quota);
};

constexpr quota_plan quota_plans[] = {
    {11, plan_home_row},
    {23, plan_upper_row},
    {33, plan_lower_row},
    {47, plan_number_row},
};

}  // namespace

// ---------------------------------------------------------------------------
// 4. Drawing the string and breaking up doubled keys
// ---------------------------------------------------------------------------

// The quotas add up to 30; each position takes one unit from the key that a
// random index lands on while the keys' quotas are walked in index order.
void draw_from_quotas(int* key_quota) {
  for (int i = 0; i < PRACTICE_LENGTH; ++i) {
    int r = random_index(PRACTICE_LENGTH - i);
    for (int k = 0; k < KEY_TOTAL; ++k) {
      if (key_quota[k] == 0) continue;
      r -= key_quota[k];
      if (r <= 0) {
        practice_string[i] = k;
        key_quota[k] -= 1;
        break;
      }
    }
  }
}

namespace {

bool holds_key_near(int j, int key) {
  for (int p = j - 1; p <= j + 1; ++p)
    if (p >= 0 && p < PRACTICE_LENGTH && practice_string[p] == key) return true;
  return false;
}

}  // namespace

void break_doubles() {
  for (int i = 1; i < PRACTICE_LENGTH; ++i) {
    int doubled = practice_string[i];
    if (practice_string[i - 1] != doubled) continue;
    int j = 0;
    for (int attempt = 0; attempt < PRACTICE_LENGTH; ++attempt) {
      j = random_index(PRACTICE_LENGTH);
      if (!holds_key_near(j, doubled)) break;
    }
    practice_string[i] = practice_string[j];
    practice_string[j] = doubled;
  }
}

// ---------------------------------------------------------------------------
// 5. The filter of the adaptive way
// ---------------------------------------------------------------------------

namespace {

// One pass: every entry that is unwanted, or repeats the entry before it, is
// replaced by copies of random entries until it is neither. A replacement
// never removes the last copy of a wanted key (an entry equal to the one
// before it leaves that one standing), so the pass always ends once the
// string holds two different wanted keys. A string with fewer (only a key
// range of a single key gives one) cannot be mended; its entry is left.
void filter_pass(bool (*unwanted)(int key)) {
  int prev = NO_KEY;
  for (int i = 0; i < PRACTICE_LENGTH; ++i) {
    auto rejected = [&](int key) { return unwanted(key) || key == prev; };
    bool any_acceptable = false;
    for (int key : practice_string) any_acceptable = any_acceptable || !rejected(key);
    while (any_acceptable && rejected(practice_string[i]))
      practice_string[i] = practice_string[random_index(PRACTICE_LENGTH)];
    prev = practice_string[i];
  }
}

bool is_underscore_key(int key) {
  return key == UNDERSCORE_KEY;
}

}  // namespace

void filter_keys() {
  seed_from_clock();
  filter_pass(is_underscore_key);
  if (practice_key_set == KEYSET_LETTERS_DIGITS) filter_pass(is_excluded_key);
}

// ---------------------------------------------------------------------------
// 6. pr_string
// ---------------------------------------------------------------------------

// Half the string walks the lesson's keys in order, the other half repeats
// the missed keys in proportion to their misses (total is above 0, so the
// key range holds at least key 0). The copies add up to at most 15; the
// bound on w only guards the array.
void lay_out_adaptive(int total, int most_missed) {
  for (int i = 0; i < ORDERED_ENTRIES; ++i) practice_string[i] = i % (key_count + 1);
  int w = ORDERED_ENTRIES;
  for (int k = 0; k <= last_counted_key(); ++k)
    for (int copies = miss_counts[k] * 15 / total; copies > 0 && w < PRACTICE_LENGTH; --copies)
      practice_string[w++] = k;
  while (w < PRACTICE_LENGTH) practice_string[w++] = most_missed;
}

namespace {

void plain_string() {
  seed_from_clock();
  int key_quota[KEY_TOTAL] = {};
  const quota_plan* plan = nullptr;
  for (const quota_plan& candidate : quota_plans)
    if (candidate.key_count == key_count) plan = &candidate;
  if (plan == nullptr) {
    MessageBox(nullptr, "panic in pr_string", "panic", MB_OK);
    // An empty quota table cannot be drawn from; the home row still gives the
    // user a proper string.
    plan = &quota_plans[0];
  }
  plan->fill(key_quota);
  draw_from_quotas(key_quota);
  break_doubles();
}

void adaptive_string(int total, int most_missed) {
  lay_out_adaptive(total, most_missed);
  seed_from_clock();
  for (int swap = 0; swap < SWAP_COUNT; ++swap) {
    int a = random_index(PRACTICE_LENGTH);
    int b = random_index(PRACTICE_LENGTH);
    int held = practice_string[a];
    practice_string[a] = practice_string[b];
    practice_string[b] = held;
  }
  break_doubles();
  filter_keys();
}

}  // namespace

void pr_string(bool adaptive) {
  int total = miss_total();
  int most_missed = most_missed_key();
  if (adaptive && total > 0)
    adaptive_string(total, most_missed);
  else
    plain_string();

  for (int k = 0; k <= last_counted_key(); ++k) miss_counts[k] = 0;
  practice_cursor = 0;
}

void reset_generator_state() {
  for (int& entry : practice_string) entry = 0;
  practice_cursor = 0;
  for (int& count : miss_counts) count = 0;
  key_count = 0;
}
