// Walking a practice string: the expected key, misses and the pass test.
#pragma once

// The key range 0..n, and the plan of the course's drill whose range it is
// (none for another n); the lessons hand their plan to use_key_plan
// (practice/generator.h) instead.
void set_key_count(int n);
int current_key();
int advance_key();
int count_miss();
bool is_passed();
// The pass test of any drill: fewer misses than 0.15 a key typed (at most 4
// in 30 keys).
bool passes(int typed, int misses);
// The fewest misses with which a string of that many keys typed to its end
// fails the pass test: 5 in a string of 30.
int failing_misses(int length);
