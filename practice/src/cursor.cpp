// Walking a practice string: the expected key, misses and the pass test.
#include "practice/cursor.h"

#include "keyboard/key_tables.h"
#include "practice/generator.h"

namespace {

constexpr double pass_ratio = 0.15;  // misses allowed per key typed

// The entry at the cursor, or -1 once the run is complete: nothing may read
// past the string.
int entry_at_cursor() {
  if (practice_cursor < 0 || practice_cursor >= PRACTICE_LENGTH) return -1;
  return practice_string[practice_cursor];
}

}  // namespace

// 0 is never a key code, so a finished run expects nothing.
int current_key() {
  int entry = entry_at_cursor();
  return entry < 0 ? 0 : practice_vk(entry);
}

int advance_key() {
  practice_cursor += 1;
  return current_key();
}

// The miss is charged to the key that was expected, not to the one typed.
int count_miss() {
  int entry = entry_at_cursor();
  if (entry >= 0) miss_counts[entry] += 1;
  return miss_total();
}

bool is_passed() {
  return passes(practice_cursor, miss_total());
}

bool passes(int typed, int misses) {
  return static_cast<double>(typed) * pass_ratio > static_cast<double>(misses);
}

int failing_misses(int length) {
  int misses = 0;
  while (passes(length, misses)) ++misses;
  return misses;
}
