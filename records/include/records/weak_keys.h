// Which keys a learner is weak at, from their own records: the keys the
// weak-key drill practises and the statistics window names.
//
// The score of a key is its miss rate plus a fifth of how much slower it is
// than the learner's typical key (the middle of the keys' mean times): a key
// missed 18% of the time at the typical speed scores 0.18, a key never
// missed but 50% slower than typical scores 0.10, one 20% quicker -0.04.
// Each key counts as typed WEAK_PRIOR_TRIES times more at the learner's
// typical miss rate (all the judged keys' together) and typical time, so
// that a few slips of a key seldom typed weigh less than the same rate over
// many presses. Each run's presses, misses and times count with a weight
// that halves every WEAK_HALF_LIFE_RUNS runs back, so what the learner typed
// lately weighs most; runs further back than WEAK_RECENT_RUNS are not read.
// A key with fewer than WEAK_MIN_PRESSES right presses in the runs read is
// not judged: it is never chosen, and it counts for neither typical figure.
// A key never typed is not in the records at all.
//
// The same score ranks the kana of the Japanese course, by the kana typed,
// with their time a key: a kana's time over the keys it took, against the
// middle of the kana's times a key, so that し by shi (three keys) is not
// slower than う (one) for its keys alone. The runs recorded before the keys
// were counted give their presses and misses but no time.
#pragma once

#include <cstdint>
#include <vector>

#include "records/statistics.h"
#include "records/store.h"

constexpr int WEAK_MIN_PRESSES = 20;
constexpr int WEAK_HALF_LIFE_RUNS = 100;
constexpr int WEAK_RECENT_RUNS = 800;
constexpr double WEAK_PRIOR_TRIES = 30;
constexpr double WEAK_SLOWNESS_WEIGHT = 0.2;
// The keys a weak-key drill practises at most; the kana the statistics
// window lists for each input method.
constexpr int WEAK_KEY_COUNT = 3;
constexpr int WEAKEST_KANA_LISTED = 10;

// One key (or kana) over the runs read: the right presses as typed, and the
// weighted sums the score is made of.
struct weighed_key {
  int key;
  std::int64_t presses;  // right presses, not weighted: enough to judge?
  double right = 0, missed = 0;
  // The timed right presses, their time and the keys typed in that time (a
  // key's press is one key; a kana's, the keys it took).
  double timed = 0, ms = 0, keys = 0;
};

struct key_score {
  int key;
  double miss_rate;   // 0..1
  double ms_per_key;  // 0 when no press was timed
  double score;
};

// Every judged key, worst first (equal scores by key code).
std::vector<key_score> score_keys(const std::vector<weighed_key>& keys);
// The `count` worst of them.
std::vector<int> choose_weak_keys(const std::vector<weighed_key>& keys, int count = WEAK_KEY_COUNT);

// The keys of the runs the weak keys are chosen from: the drills, their
// timed runs, the word game and the weak-key drill itself (a key practised
// well there is no longer weak), never the Japanese course, whose keys
// type kana.
std::vector<weighed_key> read_weighed_keys(const records_store& store);
// The kana typed in the Japanese course with one input method (key_set
// KEY_SET_ROMAJI or KEY_SET_KANA), keyed by their Shift-JIS code.
std::vector<weighed_key> read_weighed_kana(const records_store& store, int key_set);
// The weakest of them by the same score, worst first (Shift-JIS codes).
std::vector<int> weakest_kana(const records_store& store, int key_set, int count = WEAKEST_KANA_LISTED);
// The right presses in the runs the weak keys are chosen from, all of them:
// the drill opens once there are enough to choose from.
std::int64_t read_scored_presses(const records_store& store);
// What a learner typed of each key in all those runs, not weighted: the
// figures the drill's result compares with.
std::vector<key_total> read_scored_key_totals(const records_store& store);
// What a learner typed of each kana with one input method, in all the runs,
// by kana code: the figures of key_total, and the keys and time of the
// presses whose keys were counted.
struct kana_total {
  int kana;
  std::int64_t presses, misses, timed, total_ms;
  std::int64_t keys, keyed_ms;
};
std::vector<kana_total> read_kana_totals(const records_store& store, int key_set);
