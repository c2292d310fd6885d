// What the statistics window shows, read from the records database: the
// summary, the speed and accuracy over time, the keys and the confusions.
// Every query reads the totals or an indexed range of runs, so the window
// opens as fast on years of practice as on a week.
//
// A selection is a step: 0 for every run, 1 to 4 for a drill's stages and
// timed runs, 5 for the word game, the Japanese course's step for its runs;
// and for the Japanese course its input method (KEY_SET_ROMAJI or
// KEY_SET_KANA; 0 for both), whose key speeds are not comparable. Speeds
// are keys a minute (and kana a minute for the Japanese course) and
// accuracies per mille of the keys typed; only finished runs count for
// them, every run for time and keys. The recent runs are the last ones
// recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "records/store.h"

constexpr int ALL_STEPS = 0;

struct run_selection {
  int step = ALL_STEPS;
  int key_set = 0;  // the Japanese course's input method, or 0
  run_selection(int step_ = ALL_STEPS, int key_set_ = 0) : step(step_), key_set(key_set_) {}
};
// The last runs a summary's "recent" figures are the mean of.
constexpr int RECENT_RUNS = 10;

struct step_summary {
  std::int64_t runs = 0;
  std::int64_t finished = 0;
  std::int64_t duration_ms = 0;
  int best_speed = 0;
  int best_accuracy = 0;  // per mille
  int recent_speed = 0;
  int recent_accuracy = 0;
  // Kana a minute of the finished runs that have one (0 when none has).
  int best_kana_speed = 0;
  int recent_kana_speed = 0;
};

struct records_summary {
  std::int64_t runs = 0;
  std::int64_t duration_ms = 0;
  std::int64_t today_runs = 0;
  std::int64_t today_ms = 0;
};

// One point of a chart: a finished run, or a day of them.
struct progress_point {
  std::int64_t time;  // seconds since the epoch: the run's start, or the day's local midnight
  int speed;
  int accuracy;    // per mille
  int runs;        // 1 for a run
  int kana_speed;  // kana a minute (a day's: the mean of its runs'), NO_KANA_SPEED when none
};

struct key_total {
  int vk;
  std::int64_t presses, misses, timed, total_ms;
};

struct confusion_total {
  int asked, pressed;
  std::int64_t count;
};

// now is the clock's seconds (platform_time), for what "today" is.
records_summary read_summary(const records_store& store, std::int64_t now);
step_summary read_step_summary(const records_store& store, run_selection selection);
// The last `limit` finished runs of the selection, oldest first.
std::vector<progress_point> read_run_progress(const records_store& store, run_selection selection, int limit);
// Every day with a finished run, oldest first.
std::vector<progress_point> read_day_progress(const records_store& store, run_selection selection);
// Every key asked, by key code.
std::vector<key_total> read_key_totals(const records_store& store, run_selection selection);
// The most frequent (asked, pressed) pairs, most frequent first; with
// asked_only >= 0 only that key's.
std::vector<confusion_total> read_confusions(const records_store& store, run_selection selection, int limit,
                                             int asked_only = -1);
