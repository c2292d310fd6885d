// The weak keys: the score, and the weighted histories it is worked out on.
#include "records/weak_keys.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "records/run.h"
#include "sql.h"

// ---- the score ----

namespace {

bool judged(const weighed_key& k) {
  return k.presses >= WEAK_MIN_PRESSES && k.right + k.missed > 0;
}

double ms_per_key(const weighed_key& k) {
  return k.keys > 0 ? k.ms / k.keys : 0;
}

// The middle of the judged keys' times a key (the mean of the two middle
// ones for an even count); 0 when no key was timed.
double typical_ms(const std::vector<weighed_key>& keys) {
  std::vector<double> means;
  for (const weighed_key& k : keys) {
    if (judged(k) && k.keys > 0) means.push_back(ms_per_key(k));
  }
  if (means.empty()) return 0;
  std::sort(means.begin(), means.end());
  std::size_t half = means.size() / 2;
  return means.size() % 2 == 1 ? means[half] : (means[half - 1] + means[half]) / 2;
}

// The miss rate of all the judged keys together.
double typical_miss_rate(const std::vector<weighed_key>& keys) {
  double missed = 0, tries = 0;
  for (const weighed_key& k : keys) {
    if (!judged(k)) continue;
    missed += k.missed;
    tries += k.right + k.missed;
  }
  return tries > 0 ? missed / tries : 0;
}

}  // namespace

// Each key counts as typed WEAK_PRIOR_TRIES more times at the typical rate
// and time, so that a few recent slips of a key seldom typed do not outweigh
// a key missed steadily; a kana's extra tries take its own keys a press, at
// the typical time a key.
std::vector<key_score> score_keys(const std::vector<weighed_key>& keys) {
  double typical = typical_ms(keys);
  double typical_rate = typical_miss_rate(keys);
  std::vector<key_score> scores;
  for (const weighed_key& k : keys) {
    if (!judged(k)) continue;
    double miss_rate = (k.missed + WEAK_PRIOR_TRIES * typical_rate) / (k.right + k.missed + WEAK_PRIOR_TRIES);
    double per_key = 0;
    if (k.keys > 0) {
      double prior_keys = WEAK_PRIOR_TRIES * (k.timed > 0 ? k.keys / k.timed : 1);
      per_key = (k.ms + prior_keys * typical) / (k.keys + prior_keys);
    }
    double slowness = typical > 0 && per_key > 0 ? per_key / typical - 1 : 0;
    scores.push_back({k.key, miss_rate, per_key, miss_rate + WEAK_SLOWNESS_WEIGHT * slowness});
  }
  std::sort(scores.begin(), scores.end(), [](const key_score& a, const key_score& b) {
    return a.score != b.score ? a.score > b.score : a.key < b.key;
  });
  return scores;
}

std::vector<int> choose_weak_keys(const std::vector<weighed_key>& keys, int count) {
  std::vector<int> chosen;
  for (const key_score& s : score_keys(keys)) {
    if (static_cast<int>(chosen.size()) == count) break;
    chosen.push_back(s.key);
  }
  return chosen;
}

// ---- reading the records ----

namespace {

constexpr const char* scored_kinds = "kind IN ('drill', 'timed', 'game', 'weak')";

// The weight of a run `age` runs before the newest one read.
double weight_of(int age) {
  return std::exp2(-static_cast<double>(age) / WEAK_HALF_LIFE_RUNS);
}

int vk_column(const statement& s) {
  return static_cast<int>(s.column(1));
}

int kana_column(const statement& s) {
  return kana_from_utf8(s.column_text(1));
}

// The rows of a per-run table (run, key, presses, misses, timed, total_ms,
// keys) of the last WEAK_RECENT_RUNS runs the condition picks, each weighed
// by its age. A row without keys (a kana of a run recorded before they were
// counted) gives its presses and misses, not its time. The rows are read run
// by run, oldest first: the runs picked may be few among the others (the
// Japanese course's of one input method), whose rows are then not passed.
std::vector<weighed_key> read_weighed(const records_store& store, const std::string& runs_wanted,
                                      const char* rows_sql, int (*key_column)(const statement&)) {
  std::map<std::int64_t, int> age_of;
  statement runs(store.handle(), ("SELECT id FROM runs WHERE " + runs_wanted + " ORDER BY id DESC LIMIT " +
                                  std::to_string(WEAK_RECENT_RUNS))
                                     .c_str());
  while (runs.step() == SQLITE_ROW) {
    int age = static_cast<int>(age_of.size());
    age_of[runs.column(0)] = age;
  }
  std::map<int, weighed_key> by_key;
  if (age_of.empty()) return {};
  statement rows(store.handle(), rows_sql);
  for (const auto& [id, age] : age_of) {
    double w = weight_of(age);
    rows.bind(1, id);
    while (rows.step() == SQLITE_ROW) {
      int key = key_column(rows);
      weighed_key& k = by_key.try_emplace(key, weighed_key{key, 0}).first->second;
      k.presses += rows.column(2);
      k.right += w * static_cast<double>(rows.column(2));
      k.missed += w * static_cast<double>(rows.column(3));
      if (rows.column(6) <= 0) continue;
      k.timed += w * static_cast<double>(rows.column(4));
      k.ms += w * static_cast<double>(rows.column(5));
      k.keys += w * static_cast<double>(rows.column(6));
    }
    rows.reset();
  }
  std::vector<weighed_key> keys;
  for (const auto& [key, k] : by_key) keys.push_back(k);
  return keys;
}

}  // namespace

std::vector<weighed_key> read_weighed_keys(const records_store& store) {
  return read_weighed(store, scored_kinds,
                      "SELECT run, vk, presses, misses, timed, total_ms, timed FROM run_keys WHERE run = ?1",
                      vk_column);
}

std::vector<weighed_key> read_weighed_kana(const records_store& store, int key_set) {
  return read_weighed(store, "kind = 'japanese' AND key_set = " + std::to_string(key_set),
                      "SELECT run, kana, presses, misses, timed, total_ms, keys FROM run_kana WHERE run = ?1",
                      kana_column);
}

std::vector<int> weakest_kana(const records_store& store, int key_set, int count) {
  return choose_weak_keys(read_weighed_kana(store, key_set), count);
}

std::int64_t read_scored_presses(const records_store& store) {
  statement s(
      store.handle(),
      (std::string("SELECT coalesce(sum(presses), 0) FROM key_totals WHERE ") + scored_kinds).c_str());
  return s.step() == SQLITE_ROW ? s.column(0) : 0;
}

namespace {

std::vector<key_total> read_totals(statement& s, int (*key_column)(const statement&)) {
  std::vector<key_total> totals;
  while (s.step() == SQLITE_ROW)
    totals.push_back({key_column(s), s.column(2), s.column(3), s.column(4), s.column(5)});
  std::sort(totals.begin(), totals.end(), [](const key_total& a, const key_total& b) { return a.vk < b.vk; });
  return totals;
}

}  // namespace

std::vector<key_total> read_scored_key_totals(const records_store& store) {
  statement s(
      store.handle(),
      (std::string("SELECT 0, vk, sum(presses), sum(misses), sum(timed), sum(total_ms) FROM key_totals "
                   "WHERE ") +
       scored_kinds + " GROUP BY vk")
          .c_str());
  return read_totals(s, vk_column);
}

std::vector<kana_total> read_kana_totals(const records_store& store, int key_set) {
  statement s(store.handle(),
              "SELECT kana, sum(presses), sum(misses), sum(timed), sum(total_ms), sum(keys), sum(keyed_ms) "
              "FROM kana_totals WHERE key_set = ?1 GROUP BY kana");
  s.bind(1, key_set);
  std::vector<kana_total> totals;
  while (s.step() == SQLITE_ROW) {
    totals.push_back({kana_from_utf8(s.column_text(0)), s.column(1), s.column(2), s.column(3), s.column(4),
                      s.column(5), s.column(6)});
  }
  std::sort(totals.begin(), totals.end(),
            [](const kana_total& a, const kana_total& b) { return a.kana < b.kana; });
  return totals;
}
