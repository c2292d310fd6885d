// The 30-key practice-string generator.
//
// Sections:
//   1. State, key classes and random numbers
//   2. The key plans and the miss totals
//   3. Quotas (the plain way)
//   4. Drawing the string and breaking up doubled keys
//   5. The filter of the adaptive way
//   6. pr_string
#include "practice/generator.h"

#include <array>

#include "host/settings.h"
#include "keyboard/key_tables.h"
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
// 2. The key plans and the miss totals
// ---------------------------------------------------------------------------

namespace {

// The practice indexes first..end-1.
template <int First, int End>
constexpr std::array<int, End - First> index_run() {
  std::array<int, End - First> keys{};
  for (int i = 0; i < End - First; ++i) keys[static_cast<std::size_t>(i)] = First + i;
  return keys;
}

// The four rows of practice keys in the plans' order. "_" (34) belongs to
// none of them; the plans' key ranges still run over it, and the filter
// takes it out.
constexpr auto home_keys = index_run<0, 12>();     // A..L, then ; : ]
constexpr auto upper_keys = index_run<12, 24>();   // Q..P, then @ [
constexpr auto lower_keys = index_run<24, 34>();   // Z..M, then , . /
constexpr auto number_keys = index_run<35, 48>();  // 1..0, then - ^ \.

constexpr auto home_range = index_run<0, 12>();
constexpr auto upper_range = index_run<0, 24>();
constexpr auto lower_range = index_run<0, 34>();
constexpr auto number_range = index_run<0, 48>();

// Shares of the 30 entries per row.
constexpr key_group home_row_groups[] = {{home_keys, 30}};
constexpr key_group upper_row_groups[] = {{home_keys, 10}, {upper_keys, 20}};
constexpr key_group lower_row_groups[] = {{home_keys, 7}, {upper_keys, 8}, {lower_keys, 15}};
constexpr key_group number_row_groups[] = {
    {home_keys, 5}, {upper_keys, 5}, {lower_keys, 5}, {number_keys, 15}};

const key_plan* plan_in_use = nullptr;

}  // namespace

const key_plan home_row_plan = {home_range, home_row_groups, true, false};
const key_plan upper_row_plan = {upper_range, upper_row_groups, true, false};
const key_plan lower_row_plan = {lower_range, lower_row_groups, true, false};
const key_plan number_row_plan = {number_range, number_row_groups, true, false};

int plan_last_key(const key_plan& plan) {
  int last = 0;
  for (int key : plan.keys) last = key > last ? key : last;
  return last;
}

namespace {

// The course's drills name their plan by its last key, as key_count does.
const key_plan* course_plan_ending_at(int last) {
  for (const key_plan* plan : {&home_row_plan, &upper_row_plan, &lower_row_plan, &number_row_plan})
    if (plan_last_key(*plan) == last) return plan;
  return nullptr;
}

}  // namespace

void use_key_plan(const key_plan& plan) {
  plan_in_use = &plan;
  key_count = plan_last_key(plan);
}

void set_key_count(int n) {
  key_count = n;
  plan_in_use = course_plan_ending_at(n);
}

const key_plan* current_key_plan() {
  // A range set by hand since (the tests do) is the plan's only when the two
  // still agree.
  if (plan_in_use != nullptr && plan_last_key(*plan_in_use) != key_count) return nullptr;
  return plan_in_use;
}

bool practice_is_shifted() {
  const key_plan* plan = current_key_plan();
  return plan != nullptr && plan->shifted;
}

char practice_shown_char(int index) {
  if (index < 0 || index >= KEY_TOTAL) return ' ';
  return practice_is_shifted() ? shifted_char_of(practice_vk(index)) : practice_char(index);
}

// The key range of the lesson, limited to the counters that exist: a range
// that was never set properly must not read past them.
int last_counted_key() {
  return key_count < KEY_TOTAL ? key_count : KEY_TOTAL - 1;
}

namespace {

// The keys whose misses count, in the plan's order; without a plan the
// range 0..key_count.
int counted_keys() {
  const key_plan* plan = current_key_plan();
  return plan != nullptr ? static_cast<int>(plan->keys.size()) : last_counted_key() + 1;
}

int counted_key(int i) {
  const key_plan* plan = current_key_plan();
  return plan != nullptr ? plan->keys[static_cast<std::size_t>(i)] : i;
}

}  // namespace

int miss_total() {
  int total = 0;
  for (int i = 0; i < counted_keys(); ++i) total += miss_counts[counted_key(i)];
  return total;
}

// The earliest key wins among equal counts.
int most_missed_key() {
  int best = counted_keys() > 0 ? counted_key(0) : 0;
  for (int i = 1; i < counted_keys(); ++i)
    if (miss_counts[counted_key(i)] > miss_counts[best]) best = counted_key(i);
  return best;
}

// ---------------------------------------------------------------------------
// 3. Quotas
// ---------------------------------------------------------------------------

namespace {

bool drawn_in_key_set(const key_plan& plan, int key) {
  return !plan.trimmed_by_key_set || practice_key_set != KEYSET_LETTERS_DIGITS || !is_excluded_key(key);
}

// The keys of a group the key set allows: a row's symbol keys stand at its
// end, so they are the first so many.
int group_size(const key_plan& plan, const key_group& group) {
  int n = 0;
  for (int key : group.keys) n += drawn_in_key_set(plan, key) ? 1 : 0;
  return n;
}

}  // namespace

// Each key of a group gets the even part of the group's share; the rest goes
// one unit at a time to keys drawn at random, never twice to the same key.
void plan_quotas(const key_plan& plan, int* key_quota) {
  for (const key_group& group : plan.groups) {
    int n = group_size(plan, group);
    if (n == 0) continue;
    int base = group.share / n;
    for (int i = 0; i < n; ++i) key_quota[group.keys[static_cast<std::size_t>(i)]] = base;
    for (int extra = group.share % n; extra > 0; --extra) {
      int k;
      do k = group.keys[static_cast<std::size_t>(random_index(n))];
      while (key_quota[k] != base);
      key_quota[k] += 1;
    }
  }
}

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

// A key that no group of the plan draws ("_" in the course's drills, and
// without a plan).
bool outside_the_groups(int key) {
  const key_plan* plan = current_key_plan();
  if (plan == nullptr) return key == UNDERSCORE_KEY;
  for (const key_group& group : plan->groups)
    for (int k : group.keys)
      if (k == key) return false;
  return true;
}

}  // namespace

void filter_keys() {
  seed_from_clock();
  filter_pass(outside_the_groups);
  const key_plan* plan = current_key_plan();
  if (practice_key_set == KEYSET_LETTERS_DIGITS && (plan == nullptr || plan->trimmed_by_key_set))
    filter_pass(is_excluded_key);
}

// ---------------------------------------------------------------------------
// 6. pr_string
// ---------------------------------------------------------------------------

// Half the string walks the lesson's keys in order, the other half repeats
// the missed keys in proportion to their misses (total is above 0, so the
// lesson has at least one key). The copies add up to at most 15; the bound
// on w only guards the array.
void lay_out_adaptive(int total, int most_missed) {
  for (int i = 0; i < ORDERED_ENTRIES; ++i) practice_string[i] = counted_key(i % counted_keys());
  int w = ORDERED_ENTRIES;
  for (int i = 0; i < counted_keys(); ++i) {
    int k = counted_key(i);
    for (int copies = miss_counts[k] * 15 / total; copies > 0 && w < PRACTICE_LENGTH; --copies)
      practice_string[w++] = k;
  }
  while (w < PRACTICE_LENGTH) practice_string[w++] = most_missed;
}

namespace {

void plain_string() {
  seed_from_clock();
  int key_quota[KEY_TOTAL] = {};
  const key_plan* plan = current_key_plan();
  if (plan == nullptr) {
    MessageBox(nullptr, "panic in pr_string", "panic", MB_OK);
    // An empty quota table cannot be drawn from; the home row still gives the
    // user a proper string.
    plan = &home_row_plan;
  }
  plan_quotas(*plan, key_quota);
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
  plan_in_use = nullptr;
}
