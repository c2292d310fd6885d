// The text of the weak-key drill: 60 keys, most of them the learner's weak
// keys, the rest the keys around them and the home row.
#pragma once

#include <vector>

constexpr int WEAK_TEXT_LENGTH = 60;
// The weak keys' share of the text (a single one has half); the rest is
// shared between their neighbours and the home row.
constexpr int WEAK_TEXT_WEAK_ENTRIES = 36;

// One key of the text: its code, and whether it is struck with Shift (the
// other hand's, as a touch typist strikes it).
struct text_key {
  int vk;
  bool shifted;
  bool operator==(const text_key&) const = default;
};

// The keys the drill can practise: the practice keys the key set allows
// (never "_"), Space and Shift (16, or one of the two by its side's code).
bool is_weak_drill_key(int vk);
bool is_shift_code(int vk);

// The practisable keys beside a key on the drawing: on its row the keys
// touching it, on the rows above and below those it overlaps. None for
// Shift.
std::vector<int> key_neighbours(int vk);
// The home row's keys the key set allows.
std::vector<int> home_row_keys();

// A text of WEAK_TEXT_LENGTH keys for the weak keys given (worst first; at
// least one, each is_weak_drill_key): WEAK_TEXT_WEAK_ENTRIES of them (half
// the text for a single one) shared out evenly (the worst first), the rest half their neighbours and half the
// home row (all the home row when they have no neighbours), in random order
// without any key three times in a row. A weak Shift is practised as the
// home row's letters of the other hand struck with that Shift. Seeded from
// the clock, as the practice strings are.
std::vector<text_key> make_weak_text(const std::vector<int>& weak_keys);
// Whether an entry of the text practises a weak key: its key is one, or it
// is struck with Shift and a Shift is one.
bool practises_weak_key(const text_key& entry, const std::vector<int>& weak_keys);
