// Walking a practice string: the expected key, misses and the pass test.
#pragma once

void set_key_count(int n);
int current_key();
int advance_key();
int count_miss();
bool is_passed();
