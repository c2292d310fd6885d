// The weak-key drill (苦手なキーの練習, step 9): a guided drill on the row
// lessons' machine over a text of 60 keys made of the keys the learner's
// records show to be weakest (records/weak_keys.h), their neighbours and the
// home row (practice/weak_text.h). Its introduction names the keys and
// lights them; its result sets each key's miss rate and mean time in the
// records beside those of the run.
#pragma once

#include <string>
#include <vector>

#include "practice/weak_text.h"
#include "records/statistics.h"

// The drill opens once the records hold this many right presses of the
// drills and the game, and a key pressed often enough to be judged: fewer
// cannot tell a weak key from a chance miss.
constexpr int WEAK_DRILL_OPENS_AT_PRESSES = 100;

// Its phases.
constexpr int WEAK_INTRO = 0;
constexpr int WEAK_PRACTICE = 1;
constexpr int WEAK_RESULT = 2;
constexpr int WEAK_PHASE_COUNT = 3;

bool weak_drill_open();
// The next start of the drill practises this key and its neighbours instead
// of the keys the records choose (the statistics window's heat map); 0 for
// the records' choice.
void centre_next_weak_drill_on(int vk);

// What the runner and the tests read: the phase, the keys chosen (worst
// first), the text as the characters shown above the keyboard (Shift-JIS;
// Space a blank) and the cursor in it.
int weak_drill_phase();
const std::vector<int>& weak_drill_keys();
std::string weak_drill_text();
const std::vector<text_key>& weak_drill_entries();
int weak_drill_cursor();
// The message shown now (Shift-JIS): the introduction's, the run's or the
// result's.
const char* weak_drill_message();

// What a key's result line says of one side: its miss rate and mean time.
// The line reads 「P：ミス率 18% → 5%、平均 420ms → 310ms」 (Shift-JIS): the
// records before the drill, then this run; a symbol key in 「」
// (「;」：ミス率 …). A side without presses has no figures; the mean is left out
// when either side has no time.
std::string weak_key_result_line(int vk, const key_total* before, const key_total* now);
// 「今回の苦手なキー：P 「;」 Space」 (Shift-JIS).
std::string weak_keys_named(const std::vector<int>& keys);

// Back to the start values, for a fresh program in the same process.
void reset_weak_drill_state();
