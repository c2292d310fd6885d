// The weak-key drill (苦手なキーの練習): a guided drill over a text made of
// the keys the learner's records show to be weakest (records/weak_keys.h),
// their neighbours and the home row (practice/weak_text.h).
#pragma once

#include <string>
#include <vector>

#include "records/statistics.h"

// The drill opens once the records hold this many right presses of the
// drills and the game: fewer cannot tell a weak key from a chance miss.
constexpr int WEAK_DRILL_OPENS_AT_PRESSES = 100;

// What a key's result line says of one side: its miss rate and mean time.
// The line reads 「P：ミス率 18% → 5%、平均 420ms → 310ms」 (Shift-JIS): the
// records before the drill, then this run. A side without presses has no
// figures; the mean is left out when either side has no time.
std::string weak_key_result_line(int vk, const key_total* before, const key_total* now);
// 「今回の苦手なキー：P ; Space」 (Shift-JIS).
std::string weak_keys_named(const std::vector<int>& keys);
