// Walking a practice string: the expected key, misses and the pass test.
#include "practice/cursor.h"

void set_key_count(int) {}
int current_key() { return 0; }
int advance_key() { return 0; }
int count_miss() { return 0; }
bool is_passed() { return false; }
