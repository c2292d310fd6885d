#include "tools/history.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "keyboard/key_tables.h"

namespace {

constexpr int BATCH = 500;
constexpr int DAY_SECONDS = 86400;
constexpr int SPACE = 32;
constexpr int step_key_counts[5] = {0, 12, 24, 35, 48};  // practice keys of steps 1 to 4
constexpr int game_targets[11] = {60, 80, 100, 120, 150, 180, 210, 240, 270, 300, 360};

// A small generator of its own, so the history does not depend on the
// program's.
class dice {
 public:
  // The + 1 keeps seed 0 from giving state 0, from which the shifts and xors could only make more
  // zeros.
  explicit dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  // Takes the low 24 bits, so the result is at least 0 and always below 1.
  double unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x1000000);
  }
  int below(int n) { return std::min(n - 1, static_cast<int>(unit() * n)); }
  double around(double centre, double spread) { return centre + (unit() * 2 - 1) * spread; }

 private:
  std::uint32_t state_;
};

// How much harder a key is than a home key: the symbols, the number row and
// what the little fingers reach.
double difficulty(int vk) {
  // The factors multiply: a key that meets the index, finger and code tests but is not one of the
  // four letters gets 1.4 * 1.7 * 1.6, about 3.8.
  const key_info& key = key_of(vk);
  double d = 1.0;
  if (vk == SPACE) return 0.4;
  if (practice_index(vk) >= 33 && vk != 'B') d *= 1.4;  // the lower row's symbols and the number row
  if (key.finger == 4 || key.finger == 9) d *= 1.7;
  if (vk == 'B' || vk == 'Y' || vk == 'T' || vk == 'N') d *= 1.5;
  if (vk > 90) d *= 1.6;
  return d;
}

// A neighbour on the same row: what a finger that slips presses.
int neighbour(int vk, dice& roll) {
  const key_info& key = key_of(vk);
  int best = 0, best_distance = 1000;
  // The side is drawn first and only keys on that side count, the nearest one winning.
  int side = roll.unit() < 0.5 ? -1 : 1;
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    const key_info& other = key_of(practice_key_codes[i]);
    if (other.row != key.row || practice_key_codes[i] == vk) continue;
    int d = (other.column - key.column) * side;
    if (d > 0 && d < best_distance) {
      best = practice_key_codes[i];
      best_distance = d;
    }
  }
  // With no key on the drawn side the slip lands on A, or on S when A was asked, so the pressed
  // key always differs from the asked one.
  return best != 0 ? best : (vk == 'A' ? 'S' : 'A');
}

// The kana of the Japanese course: the hiragana of the code page (ぁ to ん
// run from 0x829F to 0x82F1), the small ones, っ and the rarer ones missed
// most.
constexpr int FIRST_HIRAGANA = 0x829F, LAST_HIRAGANA = 0x82F1;
constexpr int hard_kana[] = {0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82C0, 0x82C3, 0x82F0, 0x82CA, 0x82D3};

double kana_difficulty(int kana) {
  for (int hard : hard_kana) {
    if (kana == hard) return 2.2;
  }
  return 1.0;
}

// The kana a Japanese run typed, about one for every two keys (each timed
// press counts two), from dice of their own so that the rest of the
// history is what it was before kana were kept.
void type_kana(int keys, double accuracy, double ms_per_key, run_record& r) {
  dice roll(static_cast<std::uint32_t>(r.started));
  int slot[LAST_HIRAGANA - FIRST_HIRAGANA + 1];
  std::fill(std::begin(slot), std::end(slot), -1);
  r.kana_count = 0;
  for (int i = 0; i < keys / 2; ++i) {
    // The common kana at the start of the table and the hard ones.
    int kana = roll.unit() < 0.15 ? hard_kana[roll.below(std::size(hard_kana))]
                                  : FIRST_HIRAGANA + roll.below(LAST_HIRAGANA - FIRST_HIRAGANA + 1);
    int& at = slot[kana - FIRST_HIRAGANA];
    if (at < 0) {
      at = r.kana_count;
      r.per_kana[r.kana_count++] = run_kana_stat{static_cast<std::uint16_t>(kana), 0, 0, 0, 0, 0};
    }
    run_kana_stat& k = r.per_kana[at];
    double hard = kana_difficulty(kana);
    while (roll.unit() < (1 - accuracy) * hard) k.misses += 1;
    k.presses += 1;
    if (i > 0) {
      k.timed += 1;
      k.keys += 2;
      k.total_ms +=
          static_cast<std::uint64_t>(std::max(80.0, roll.around(2 * ms_per_key * hard, ms_per_key)));
    }
  }
  std::sort(r.per_kana, r.per_kana + r.kana_count,
            [](const auto& a, const auto& b) { return a.kana < b.kana; });
}

struct learner {
  int game_level = 0;
  int japanese_level = 0;
};

// The keys a run asks, by its step.
std::vector<int> keys_of(int step, const history_plan& plan) {
  std::vector<int> keys;
  if (step >= 1 && step <= 4) {
    for (int i = 0; i < step_key_counts[step]; ++i) keys.push_back(practice_key_codes[i]);
    return keys;
  }
  for (int c = 'A'; c <= 'Z'; ++c) keys.push_back(c);
  keys.push_back(SPACE);
  if (step == plan.japanese_step) keys.insert(keys.end(), {189, 188, 190});
  return keys;
}

// Where the learner is in the course at this point of the history.
void choose_run(double p, int index, const history_plan& plan, dice& roll, run_record& r) {
  int step;
  if (p < 0.25) {
    step = 1;
  } else if (p < 0.42) {
    step = 2;
  } else if (p < 0.58) {
    step = 3;
  } else if (p < 0.72) {
    step = 4;
  } else {
    double x = roll.unit();
    // Past 0.72 the learner plays the game in 45 % of the runs, takes the Japanese course in 25 %
    // and goes back to steps 1 to 4 in 30 %.
    step = x < 0.45 ? 5 : x < 0.7 ? plan.japanese_step : 1 + roll.below(4);
  }
  r.step = step;
  r.level = NO_LEVEL;
  r.key_set = p > 0.5 ? 103 : 101;
  if (step <= 4) {
    r.stage = index % 4;
    r.kind = r.stage == 0 ? RUN_TIMED : RUN_DRILL;
  } else {
    r.stage = 0;
    r.kind = step == 5 ? RUN_GAME : RUN_JAPANESE;
    if (r.kind == RUN_JAPANESE) r.key_set = roll.unit() < 0.7 ? KEY_SET_ROMAJI : KEY_SET_KANA;
  }
}

void type_run(double p, learner& who, const history_plan& plan, dice& roll, run_record& r) {
  double speed = std::max(25.0, roll.around(45 + 190 * std::pow(p, 0.8), 18));
  double accuracy = std::min(0.995, std::max(0.7, roll.around(0.86 + 0.11 * p, 0.03)));
  if (r.kind == RUN_GAME) speed *= 1.15;
  if (r.kind == RUN_JAPANESE) speed *= 0.85;
  int length = r.kind == RUN_GAME ? 105 + roll.below(14) : r.kind == RUN_JAPANESE ? 60 + roll.below(40) : 30;
  std::vector<int> keys = keys_of(r.step, plan);
  double ms_per_key = 60000.0 / speed;

  r.ended = RUN_TYPED;
  double leave = roll.unit();
  if (leave < 0.06) {
    r.ended = RUN_LEFT;
    length = 1 + roll.below(length);
  } else if (r.kind == RUN_TIMED && ms_per_key * length > 30000) {
    r.ended = RUN_TIME_UP;
    length = static_cast<int>(30000 / ms_per_key);
  }
  r.key_count = 0;
  r.confusion_count = 0;
  std::int64_t stat_index[256];
  std::fill(std::begin(stat_index), std::end(stat_index), -1);
  r.keys = r.misses = 0;
  double total_ms = 0;
  for (int i = 0; i < length; ++i) {
    int vk = keys[roll.below(static_cast<int>(keys.size()))];
    double hard = difficulty(vk);
    if (stat_index[vk] < 0) {
      stat_index[vk] = r.key_count;
      r.per_key[r.key_count++] = run_key_stat{static_cast<std::uint8_t>(vk), 0, 0, 0, 0};
    }
    run_key_stat& k = r.per_key[stat_index[vk]];
    while (roll.unit() < (1 - accuracy) * hard && r.confusion_count < MAX_RUN_CONFUSIONS) {
      int pressed = neighbour(vk, roll);
      r.misses += 1;
      r.keys += 1;
      k.misses += 1;
      run_confusion* c = nullptr;
      for (int j = 0; j < r.confusion_count; ++j) {
        if (r.confusions[j].asked == vk && r.confusions[j].pressed == pressed) c = &r.confusions[j];
      }
      if (c == nullptr) {
        c = &r.confusions[r.confusion_count++];
        *c = run_confusion{static_cast<std::uint8_t>(vk), static_cast<std::uint8_t>(pressed), 0};
      }
      c->count += 1;
      total_ms += ms_per_key * 0.6;
    }
    double ms = std::max(60.0, roll.around(ms_per_key * std::sqrt(hard), ms_per_key * 0.25));
    k.presses += 1;
    r.keys += 1;
    if (i > 0) {
      k.timed += 1;
      k.total_ms += static_cast<std::uint64_t>(ms);
    }
    total_ms += ms;
  }
  std::sort(r.per_key, r.per_key + r.key_count, [](const auto& a, const auto& b) { return a.vk < b.vk; });
  r.kana_count = 0;
  if (r.kind == RUN_JAPANESE) type_kana(length, accuracy, ms_per_key, r);
  std::sort(r.confusions, r.confusions + r.confusion_count, [](const auto& a, const auto& b) {
    return a.asked != b.asked ? a.asked < b.asked : a.pressed < b.pressed;
  });
  r.duration_ms = static_cast<std::int64_t>(r.ended == RUN_TIME_UP ? 30000 : total_ms);
  int right = r.keys - r.misses;
  r.speed = r.duration_ms > 0 ? static_cast<int>(right * 60000LL / r.duration_ms) : 0;
  // A Japanese run types a kana for every two keys, as its per-kana rows do.
  r.kana_per_minute = r.kind == RUN_JAPANESE && r.duration_ms > 0
                          ? static_cast<int>((length / 2) * 60000LL / r.duration_ms)
                          : NO_KANA_SPEED;
  int miss_rate = r.keys > 0 ? r.misses * 100 / r.keys : 0;
  if (r.kind == RUN_GAME) {
    r.level = who.game_level;
    bool top = who.game_level > 10;
    r.passed = r.ended == RUN_TYPED && miss_rate <= 10 && (top || r.speed >= game_targets[who.game_level]);
    if (r.passed && !top) who.game_level += 1;
  } else if (r.kind == RUN_JAPANESE) {
    r.level = who.japanese_level;
    r.passed = r.ended == RUN_TYPED && miss_rate <= 10 && r.speed >= 40 + 20 * who.japanese_level;
    if (r.passed && who.japanese_level < 10) who.japanese_level += 1;
  } else {
    r.passed = r.ended == RUN_TYPED && r.misses <= 4;
  }
}

}  // namespace

bool write_history(records_store& store, const history_plan& plan) {
  dice roll(plan.seed);
  learner who;
  auto batch = std::make_unique<run_record[]>(BATCH);
  // Midnight UTC of the first day; with 3 days it is two days before last_day's.
  std::int64_t first_day = (plan.last_day / DAY_SECONDS - (plan.days - 1)) * DAY_SECONDS;
  int filled = 0;
  int today = -1, of_today = 0;
  for (int i = 0; i < plan.runs; ++i) {
    double p = plan.runs > 1 ? double(i) / (plan.runs - 1) : 1.0;
    run_record& r = batch[filled++];
    // The last run has p = 1, which would land one day past the end without the min.
    int day = std::min(plan.days - 1, static_cast<int>(p * plan.days));
    of_today = day == today ? of_today + 1 : 0;
    today = day;
    // From ten in the morning (UTC), the runs of a day a minute or so apart.
    r.started = first_day + std::int64_t{day} * DAY_SECONDS + 10 * 3600 + of_today * 70 + roll.below(40);
    choose_run(p, i, plan, roll, r);
    type_run(p, who, plan, roll, r);
    if (filled == BATCH || i == plan.runs - 1) {
      if (!store.write(batch.get(), filled, nullptr)) return false;
      filled = 0;
    }
  }
  return true;
}
