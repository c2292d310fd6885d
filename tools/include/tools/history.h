// A made-up but plausible history of practice, for the benchmarks and the
// pictures of the statistics window: a learner who goes through the course
// over the days, getting faster and more accurate, who misses the symbol
// keys and the far reaches of the little fingers most, and mixes up the
// neighbours of a key. The same plan always gives the same history.
#pragma once

#include <cstdint>

#include "records/store.h"

struct history_plan {
  int runs = 600;                      // in all
  int days = 60;                       // spread over this many days ...
  std::int64_t last_day = 1766188800;  // ... ending on the day of these seconds (UTC)
  std::uint32_t seed = 1;
  int japanese_step = 7;  // the step the Japanese course's runs carry
};

// Writes the runs in transactions of many runs each; false when the store
// fails.
bool write_history(records_store& store, const history_plan& plan);
