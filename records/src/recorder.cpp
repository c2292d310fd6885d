// The recorder: the run being typed, the runs waiting to be written, the
// database they go to and the last result.
//
// Sections:
//   1. State
//   2. The run being typed (the key path)
//   3. Ending a run
//   4. The database: opening, writing, the problem that ended recording
//   5. The last result
#include "records/recorder.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win.h"
#include "records/store.h"

// ---------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------

namespace {

constexpr int VK_LIMIT = 256;
constexpr int PAIR_LIMIT = VK_LIMIT * VK_LIMIT;
// A run ending while another waits to be written (two in one message) has
// the older one written at once; two places are always enough.
constexpr int PENDING_LIMIT = 2;

// The run being typed. Keys and pairs are found through the slot tables
// (index + 1, 0 for none), so a key costs two array look-ups; only the
// slots used are cleared for the next run.
struct live_run {
  bool open = false;
  run_record record;
  std::int64_t start_ms = 0;
  std::int64_t last_key_ms = 0;
  bool keyed = false;
  std::int64_t last_kana_ms = 0;
  bool kana_keyed = false;
  std::uint32_t keys_since_kana = 0;  // key-downs judged since a kana was last completed
  std::uint16_t key_slot[VK_LIMIT] = {};
  std::uint16_t pair_slot[PAIR_LIMIT] = {};
};

live_run live;
run_record pending[PENDING_LIMIT];
int pending_count = 0;

std::unique_ptr<records_store> store;
// The first problem that ended recording, until the program's top takes it
// to tell the learner; taken once.
store_error problem = store_error::none;
bool problem_taken = false;
std::string open_path;

// The last run that ended by itself, for the result line; null for none.
std::unique_ptr<run_record> last_result;
bool result_changed = false;

// ---------------------------------------------------------------------------
// 2. The run being typed
// ---------------------------------------------------------------------------

void clear_slots() {
  run_record& r = live.record;
  for (int i = 0; i < r.key_count; ++i) live.key_slot[r.per_key[i].vk] = 0;
  for (int i = 0; i < r.confusion_count; ++i) {
    live.pair_slot[r.confusions[i].asked * VK_LIMIT + r.confusions[i].pressed] = 0;
  }
}

run_key_stat& key_stat(int vk) {
  run_record& r = live.record;
  std::uint16_t& slot = live.key_slot[vk];
  if (slot == 0) {
    r.per_key[r.key_count] = run_key_stat{static_cast<std::uint8_t>(vk), 0, 0, 0, 0};
    slot = static_cast<std::uint16_t>(++r.key_count);
  }
  return r.per_key[slot - 1];
}

void count_confusion(int asked, int pressed) {
  run_record& r = live.record;
  std::uint16_t& slot = live.pair_slot[asked * VK_LIMIT + pressed];
  if (slot == 0) {
    if (r.confusion_count == MAX_RUN_CONFUSIONS) return;
    r.confusions[r.confusion_count] =
        run_confusion{static_cast<std::uint8_t>(asked), static_cast<std::uint8_t>(pressed), 0};
    slot = static_cast<std::uint16_t>(++r.confusion_count);
  }
  r.confusions[slot - 1].count += 1;
}

int key_code(int vk) {
  return vk & (VK_LIMIT - 1);
}

// A run holds a few dozen different kana: a look along them is quick.
run_kana_stat* kana_stat(std::uint16_t kana) {
  run_record& r = live.record;
  for (int i = 0; i < r.kana_count; ++i) {
    if (r.per_kana[i].kana == kana) return &r.per_kana[i];
  }
  if (r.kana_count == MAX_RUN_KANA) return nullptr;
  r.per_kana[r.kana_count] = run_kana_stat{kana, 0, 0, 0, 0, 0};
  return &r.per_kana[r.kana_count++];
}

}  // namespace

void record_start(const run_start& start) {
  record_leave();
  clear_slots();
  run_record& r = live.record;
  r.started = platform_time();
  r.kind = start.kind;
  r.step = start.step;
  r.stage = start.stage;
  r.key_set = start.key_set;
  r.level = start.level;
  r.keys = r.misses = 0;
  r.duration_ms = 0;
  r.speed = 0;
  r.kana_per_minute = NO_KANA_SPEED;
  r.source = SOURCE_NONE;
  r.passed = false;
  r.ended = RUN_LEFT;
  r.key_count = r.confusion_count = r.kana_count = 0;
  live.start_ms = platform_milliseconds();
  live.last_key_ms = live.start_ms;
  live.keyed = false;
  live.last_kana_ms = live.start_ms;
  live.kana_keyed = false;
  live.keys_since_kana = 0;
  live.open = true;
}

void record_key(int asked_vk, int pressed_vk) {
  if (!live.open) return;
  std::int64_t now = platform_milliseconds();
  int asked = key_code(asked_vk);
  run_record& r = live.record;
  run_key_stat& stat = key_stat(asked);
  r.keys += 1;
  live.keys_since_kana += 1;
  if (asked == key_code(pressed_vk)) {
    stat.presses += 1;
    if (live.keyed) {
      stat.timed += 1;
      // A test clock set back mid-run (the steady clock never goes back)
      // counts as no time.
      stat.total_ms += static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - live.last_key_ms));
    }
  } else {
    r.misses += 1;
    stat.misses += 1;
    count_confusion(asked, key_code(pressed_vk));
  }
  live.last_key_ms = now;
  live.keyed = true;
}

void record_shift_held(int shift_vk) {
  if (live.open) key_stat(key_code(shift_vk)).presses += 1;
}

// The keys since the kana before, shared among the kana one key-down
// completed, and the time in the same measure, so that each has the same
// time a key; the first kana takes what the even shares leave over.
void record_kana_typed(const std::uint16_t* kana, int count) {
  if (!live.open || count <= 0) return;
  std::int64_t now = platform_milliseconds();
  std::uint64_t elapsed = static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - live.last_kana_ms));
  const std::uint32_t keys = live.keys_since_kana;
  const auto shares = static_cast<std::uint32_t>(count);
  std::uint64_t ms_left = elapsed;
  for (int i = count - 1; i >= 0; --i) {
    run_kana_stat* stat = kana_stat(kana[i]);
    std::uint32_t share = keys / shares + (i == 0 ? keys % shares : 0);
    std::uint64_t ms = i == 0 ? ms_left : keys > 0 ? elapsed * share / keys : 0;
    ms_left -= ms;
    if (stat == nullptr) continue;
    stat->presses += 1;
    if (live.kana_keyed && share > 0) {
      stat->timed += 1;
      stat->keys += share;
      stat->total_ms += ms;
    }
  }
  live.last_kana_ms = now;
  live.kana_keyed = true;
  live.keys_since_kana = 0;
}

void record_kana_miss(std::uint16_t kana) {
  if (!live.open) return;
  run_kana_stat* stat = kana_stat(kana);
  if (stat != nullptr) stat->misses += 1;
}

void record_source(run_source source) {
  if (live.open) live.record.source = source;
}

bool record_is_open() {
  return live.open;
}

const run_record& record_current() {
  return live.record;
}

// ---------------------------------------------------------------------------
// 3. Ending a run
// ---------------------------------------------------------------------------

namespace {

void sort_details(run_record& r) {
  std::sort(r.per_key, r.per_key + r.key_count,
            [](const run_key_stat& a, const run_key_stat& b) { return a.vk < b.vk; });
  std::sort(r.confusions, r.confusions + r.confusion_count,
            [](const run_confusion& a, const run_confusion& b) {
              return a.asked != b.asked ? a.asked < b.asked : a.pressed < b.pressed;
            });
  std::sort(r.per_kana, r.per_kana + r.kana_count,
            [](const run_kana_stat& a, const run_kana_stat& b) { return a.kana < b.kana; });
}

void keep_result(const run_record& run) {
  if (last_result == nullptr) last_result = std::make_unique<run_record>();
  *last_result = run;
  result_changed = true;
}

void write_pending();

}  // namespace

namespace {

int kana_typed(const run_record& r) {
  std::int64_t kana = 0;
  for (int i = 0; i < r.kana_count; ++i) kana += r.per_kana[i].presses;
  return static_cast<int>(kana);
}

int per_minute(std::int64_t count, std::int64_t duration_ms) {
  return duration_ms > 0 ? static_cast<int>(count * 60000 / duration_ms) : 0;
}

}  // namespace

void record_end(run_ending ending, bool passed, int speed, int kana_speed) {
  if (!live.open) return;
  live.open = false;
  run_record& r = live.record;
  // A run left before its first key was never typed.
  if (ending == RUN_LEFT && !live.keyed) return;
  std::int64_t end_ms = ending == RUN_TIME_UP ? platform_milliseconds() : live.last_key_ms;
  r.duration_ms = std::max<std::int64_t>(0, end_ms - live.start_ms);
  r.ended = ending;
  r.passed = passed && ending == RUN_TYPED;
  r.speed = speed != SPEED_FROM_CLOCK ? speed : per_minute(r.keys - r.misses, r.duration_ms);
  if (r.kind == RUN_JAPANESE)
    r.kana_per_minute =
        kana_speed != SPEED_FROM_CLOCK ? kana_speed : per_minute(kana_typed(r), r.duration_ms);
  if (ending != RUN_LEFT) keep_result(r);
  if (pending_count == PENDING_LIMIT) write_pending();
  pending[pending_count] = r;
  sort_details(pending[pending_count]);
  pending_count += 1;
}

void record_leave() {
  record_end(RUN_LEFT, false);
}

// ---------------------------------------------------------------------------
// 4. The database
// ---------------------------------------------------------------------------

namespace {

// Recording ends for the session at the first problem; only that one is
// kept to tell.
void keep_problem(store_error error) {
  if (problem == store_error::none && !problem_taken) problem = error;
}

void write_pending() {
  for (int i = 0; i < pending_count && store != nullptr; ++i) {
    store_error error = store_error::none;
    if (!store->write(pending[i], &error)) {
      store.reset();
      keep_problem(error);
    }
  }
  pending_count = 0;
}

std::string& default_path() {
  static auto* path = new std::string();
  return *path;
}

}  // namespace

store_error take_records_problem() {
  store_error taken = problem;
  if (taken != store_error::none) problem_taken = true;
  problem = store_error::none;
  return taken;
}

const char* records_path() {
  return open_path.empty() ? records_default_path() : open_path.c_str();
}

// Without a home folder there is no folder of the user's for data: "" is
// SQLite's private temporary database, which goes with the run, rather than
// a file in a place another user could prepare.
const char* records_default_path() {
  std::string folder = platform_data_folder();
  default_path() = folder.empty() ? std::string() : folder + "/records.sqlite3";
  return default_path().c_str();
}

bool records_open(const char* path) {
  records_close();
  last_result.reset();
  open_path = path != nullptr ? path : records_default_path();
  store_error error = store_error::none;
  store = records_store::open(open_path, &error);
  if (store == nullptr) {
    keep_problem(error);
    return false;
  }
  auto last = std::make_unique<run_record>();
  if (store->last_ended_run(last.get())) {
    last_result = std::move(last);
    result_changed = true;
  }
  return true;
}

bool records_are_open() {
  return store != nullptr;
}

const records_store* records_in_use() {
  return store.get();
}

bool record_commit() {
  bool changed = result_changed || (pending_count > 0 && store != nullptr);
  write_pending();
  result_changed = false;
  return changed;
}

void records_close() {
  record_leave();
  write_pending();
  store.reset();
}

void records_limit_pages_for_test(int pages) {
  if (store != nullptr) store->limit_pages_for_test(pages);
}

void reset_recorder_state() {
  live.open = false;
  records_close();
  clear_slots();
  live.record.key_count = live.record.confusion_count = live.record.kana_count = 0;
  pending_count = 0;
  problem = store_error::none;
  problem_taken = false;
  open_path.clear();
  last_result.reset();
  result_changed = false;
}

// ---------------------------------------------------------------------------
// 5. The last result
// ---------------------------------------------------------------------------

const run_record* last_result_run() {
  return last_result.get();
}
