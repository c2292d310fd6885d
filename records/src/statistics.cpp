#include "records/statistics.h"

#include <algorithm>
#include <climits>
#include <string>

#include "sql.h"

namespace {

// A query over the selection, or over every step when the condition is left
// out (so that the step's index serves the first and nothing slows the
// other). The condition names the step ?1; a chosen input method is ?4.
std::string for_step(const char* sql, const run_selection& selection, const char* condition,
                     const std::string& rest = "") {
  std::string where = selection.step == ALL_STEPS ? "" : condition;
  if (selection.step != ALL_STEPS && selection.key_set != 0) where += " AND key_set = ?4";
  return std::string(sql) + where + rest;
}

// A statement over one selection (?1, ?4) or every step.
class step_query : public statement {
 public:
  step_query(const records_store& store, const std::string& sql, const run_selection& selection)
      : statement(store.handle(), sql.c_str()) {
    if (selection.step != ALL_STEPS) bind(1, selection.step);
    if (selection.step != ALL_STEPS && selection.key_set != 0) bind(4, selection.key_set);
  }
};

// The best of the selection's runs, "max(...) FROM runs WHERE ...", read
// from the step's index. Over every step it is the best of each step's
// best (of the steps `steps` names), each read from its index in turn: the
// indexes begin with the step, and the best over them all in one go read
// every run, most of a second on a million.
std::string best_of(const char* max_from_where, const run_selection& selection,
                    const char* steps = "SELECT DISTINCT step FROM day_totals") {
  const std::string best = std::string("(SELECT ") + max_from_where;
  if (selection.step != ALL_STEPS)
    return "SELECT coalesce(" + for_step(best.c_str(), selection, " AND step = ?1", ")") + ", 0)";
  return "SELECT coalesce(max(" + best + " AND step = steps.step)), 0) FROM (" + steps + ") AS steps";
}

// The file is outside input: a row edited by hand may hold any number.
// Every figure read is brought into the range a real history can reach, so
// that no sum or product of them overflows and no figure is one no one
// could have typed. A million million keys or milliseconds is more than a
// lifetime of practice.
constexpr std::int64_t MOST_COUNT = 1000000000000;

std::int64_t count_value(std::int64_t value) {
  return std::clamp<std::int64_t>(value, 0, MOST_COUNT);
}

int speed_value(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

int per_mille(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, 1000));
}

// A mean, truncated; one past the range of an int is the range's end.
std::int64_t whole(double value) {
  if (!(value > 0)) return 0;
  return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<std::int64_t>(value);
}

}  // namespace

records_summary read_summary(const records_store& store, std::int64_t now) {
  records_summary summary;
  statement all(store.handle(),
                "SELECT coalesce(sum(runs), 0), coalesce(sum(duration_ms), 0) FROM day_totals");
  if (all.step() == SQLITE_ROW) {
    summary.runs = count_value(all.column(0));
    summary.duration_ms = count_value(all.column(1));
  }
  statement today(store.handle(),
                  "SELECT coalesce(sum(runs), 0), coalesce(sum(duration_ms), 0) FROM day_totals "
                  "WHERE day = date(?1, 'unixepoch', 'localtime')");
  today.bind(1, now);
  if (today.step() == SQLITE_ROW) {
    summary.today_runs = count_value(today.column(0));
    summary.today_ms = count_value(today.column(1));
  }
  return summary;
}

step_summary read_step_summary(const records_store& store, run_selection selection) {
  step_summary s;
  step_query totals(store,
                    for_step("SELECT coalesce(sum(runs), 0), coalesce(sum(finished), 0), "
                             "coalesce(sum(duration_ms), 0) FROM day_totals",
                             selection, " WHERE step = ?1"),
                    selection);
  if (totals.step() == SQLITE_ROW) {
    s.runs = count_value(totals.column(0));
    s.finished = count_value(totals.column(1));
    s.duration_ms = count_value(totals.column(2));
  }
  step_query speed(store, best_of("max(speed) FROM runs WHERE ended = 'typed'", selection), selection);
  if (speed.step() == SQLITE_ROW) s.best_speed = speed_value(speed.column(0));
  // Only the Japanese course counts kana: over every step, its steps alone.
  // (A run without kana is left out of the maximum anyway; saying so lets
  // the index of the runs with kana serve.)
  step_query kana(
      store,
      best_of("max(kana_per_minute) FROM runs WHERE ended = 'typed' AND kana_per_minute IS NOT NULL",
              selection, "SELECT DISTINCT step FROM day_totals WHERE kind = 'japanese'"),
      selection);
  if (kana.step() == SQLITE_ROW) s.best_kana_speed = speed_value(kana.column(0));
  step_query accuracy(
      store,
      best_of("max((keys - misses) * 1000 / keys) FROM runs WHERE ended = 'typed' AND keys > 0", selection),
      selection);
  if (accuracy.step() == SQLITE_ROW) s.best_accuracy = per_mille(accuracy.column(0));
  // The last runs recorded: a clock set back does not bring old ones in.
  step_query recent(
      store,
      for_step("SELECT coalesce(avg(speed), 0), coalesce(avg((keys - misses) * 1000.0 / keys), 0), "
               "coalesce(avg(kana_per_minute), 0) FROM (SELECT speed, keys, misses, "
               "kana_per_minute FROM runs WHERE ended = 'typed' AND keys > 0",
               selection, " AND step = ?1", " ORDER BY id DESC LIMIT " + std::to_string(RECENT_RUNS) + ")"),
      selection);
  if (recent.step() == SQLITE_ROW) {
    s.recent_speed = speed_value(whole(sqlite3_column_double(recent.get(), 0)));
    s.recent_accuracy = per_mille(whole(sqlite3_column_double(recent.get(), 1)));
    s.recent_kana_speed = speed_value(whole(sqlite3_column_double(recent.get(), 2)));
  }
  return s;
}

std::vector<progress_point> read_run_progress(const records_store& store, run_selection selection,
                                              int limit) {
  std::vector<progress_point> points;
  step_query s(store,
               for_step("SELECT started, speed, (keys - misses) * 1000 / keys, kana_per_minute FROM runs "
                        "WHERE ended = 'typed' AND keys > 0",
                        selection, " AND step = ?1", " ORDER BY id DESC LIMIT ?2"),
               selection);
  s.bind(2, limit);
  while (s.step() == SQLITE_ROW) {
    int kana = s.column_is_null(3) ? NO_KANA_SPEED : speed_value(s.column(3));
    points.push_back({s.column(0), speed_value(s.column(1)), per_mille(s.column(2)), 1, kana});
  }
  std::reverse(points.begin(), points.end());
  return points;
}

std::vector<progress_point> read_day_progress(const records_store& store, run_selection selection) {
  std::vector<progress_point> points;
  step_query s(store,
               for_step("SELECT CAST(strftime('%s', day, 'utc') AS INTEGER), sum(finished), "
                        "sum(finished_keys), sum(finished_misses), sum(finished_ms), sum(kana_runs), "
                        "sum(kana_speed_sum) FROM day_totals WHERE finished > 0",
                        selection, " AND step = ?1", " GROUP BY day ORDER BY day"),
               selection);
  while (s.step() == SQLITE_ROW) {
    std::int64_t keys = count_value(s.column(2)), ms = count_value(s.column(4));
    std::int64_t right = keys - std::min(keys, count_value(s.column(3)));
    std::int64_t kana_runs = count_value(s.column(5));
    int speed = ms > 0 ? speed_value(right * 60000 / ms) : 0;
    int accuracy = keys > 0 ? per_mille(right * 1000 / keys) : 0;
    int kana = kana_runs > 0 ? speed_value(count_value(s.column(6)) / kana_runs) : NO_KANA_SPEED;
    points.push_back({s.column(0), speed, accuracy, speed_value(s.column(1)), kana});
  }
  return points;
}

std::vector<key_total> read_key_totals(const records_store& store, run_selection selection) {
  std::vector<key_total> keys;
  step_query s(store,
               for_step("SELECT vk, sum(presses), sum(misses), sum(timed), sum(total_ms) FROM key_totals",
                        selection, " WHERE step = ?1", " GROUP BY vk ORDER BY vk"),
               selection);
  while (s.step() == SQLITE_ROW) {
    if (!is_key_code(s.column(0))) continue;
    keys.push_back({static_cast<int>(s.column(0)), count_value(s.column(1)), count_value(s.column(2)),
                    count_value(s.column(3)), count_value(s.column(4))});
  }
  return keys;
}

std::vector<confusion_total> read_confusions(const records_store& store, run_selection selection, int limit,
                                             int asked_only) {
  std::vector<confusion_total> pairs;
  std::string sql = for_step("SELECT asked, pressed, sum(count) AS n FROM confusion_totals WHERE asked >= ?3",
                             selection, " AND step = ?1");
  if (asked_only >= 0) sql += " AND asked = ?3";
  sql += " GROUP BY asked, pressed ORDER BY n DESC, asked, pressed LIMIT ?2";
  step_query s(store, sql, selection);
  s.bind(2, limit);
  s.bind(3, asked_only >= 0 ? asked_only : 0);
  while (s.step() == SQLITE_ROW) {
    if (!is_key_code(s.column(0)) || !is_key_code(s.column(1))) continue;
    pairs.push_back({static_cast<int>(s.column(0)), static_cast<int>(s.column(1)), count_value(s.column(2))});
  }
  return pairs;
}
