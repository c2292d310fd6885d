// Benchmarks of the records: what recording adds to a key, the commit that
// ends a run, and the statistics window opening on five years of practice
// (100,000 runs of a made-up history, tools/history.h) and on a
// million runs, each against its budget (the reporter of program_bench.cpp
// prints the figures).
//
// The million-run database takes about a minute to write and half a
// gigabyte, so it is kept between runs in the folder ZV_BENCH_CACHE names
// (bench.sh gives the build folder's), and written again only when it is
// missing or older than this program.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lessons/course.h"
#include "platform/win.h"
#include "records/recorder.h"
#include "records/store.h"
#include "stats/statistics_window.h"
#include "support/files.h"
#include "tools/history.h"

namespace {

constexpr int HISTORY_RUNS = 100000;
constexpr int HISTORY_DAYS = 5 * 365;
constexpr long HISTORY_END = 1766188800;

// Writes a history of that many runs over five years into a new file;
// false when the store fails.
bool write_history_file(const std::string& file, int runs) {
  auto store = records_store::open(file, nullptr);
  history_plan plan;
  plan.runs = runs;
  plan.days = HISTORY_DAYS;
  plan.last_day = HISTORY_END;
  return store != nullptr && write_history(*store, plan);
}

// The big database, made once for the benchmarks that need it.
const std::string& history_path() {
  static temp_dir* dir = new temp_dir();
  static std::string path = [] {
    std::string file = dir->file("records.sqlite3");
    return write_history_file(file, HISTORY_RUNS) ? file : std::string();
  }();
  return path;
}

// Modification time of a file, 0 when it cannot be read.
long long modified(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtim.tv_sec) : 0;
}

constexpr int BIG_HISTORY_RUNS = 1000000;

// The million-run database, kept in the cache folder when there is one.
const std::string& big_history_path() {
  static temp_dir* dir = new temp_dir();
  static std::string path = [] {
    const char* cache = std::getenv("ZV_BENCH_CACHE");
    std::string folder = cache != nullptr && *cache != '\0' ? cache : dir->path();
    std::string file = folder + "/history-" + std::to_string(BIG_HISTORY_RUNS) + ".sqlite3";
    if (modified(file) > modified("/proc/self/exe")) return file;
    std::string part = file + ".part";
    std::remove(part.c_str());
    if (!write_history_file(part, BIG_HISTORY_RUNS) || std::rename(part.c_str(), file.c_str()) != 0)
      return std::string();
    return file;
  }();
  return path;
}

// One key of a drill run: the recorder's counters only, whatever the keys.
void BM_record_key(benchmark::State& state) {
  reset_recorder_state();
  record_start({RUN_DRILL, 1, 1, NO_LEVEL, 101});
  const int keys[] = {'A', 'S', 'D', 'F', 'J', 'K', 'L', 187};
  int i = 0;
  for (auto _ : state) {
    int asked = keys[i & 7];
    record_key(asked, (i % 11) == 0 ? keys[(i + 1) & 7] : asked);
    ++i;
  }
  benchmark::DoNotOptimize(record_current().keys);
  reset_recorder_state();
  state.counters["budget_us"] = 2;
}
BENCHMARK(BM_record_key);

// The transaction that writes a drill run of 30 keys with three kinds of
// miss into the 100,000-run database, synced to the disk.
void BM_commit_run(benchmark::State& state) {
  const std::string& path = history_path();
  auto store = path.empty() ? nullptr : records_store::open(path, nullptr);
  if (store == nullptr) {
    state.SkipWithError("no history database");
    return;
  }
  auto run = std::make_unique<run_record>();
  run->started = HISTORY_END + 3600;
  run->kind = RUN_DRILL;
  run->step = 3;
  run->stage = 2;
  run->key_set = 103;
  run->keys = 33;
  run->misses = 3;
  run->duration_ms = 14000;
  run->speed = 128;
  run->passed = true;
  run->ended = RUN_TYPED;
  const int vks[] = {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 187, 186, 221};
  run->key_count = 12;
  for (int i = 0; i < 12; ++i)
    run->per_key[i] = run_key_stat{static_cast<std::uint8_t>(vks[i]), 3, 0, 3, 1200};
  run->confusion_count = 3;
  run->confusions[0] = run_confusion{'A', 'S', 1};
  run->confusions[1] = run_confusion{187, 186, 1};
  run->confusions[2] = run_confusion{221, 186, 1};
  for (auto _ : state) {
    if (!store->write(*run, nullptr)) state.SkipWithError("the write failed");
  }
  state.counters["budget_us"] = 5000;
}
BENCHMARK(BM_commit_run)->Unit(benchmark::kMicrosecond);

// From nothing to the window's first picture: built, every figure read from
// the runs, laid out and drawn once, offscreen.
void first_picture(benchmark::State& state, const std::string& path, int runs, double budget_us) {
  if (path.empty()) {
    state.SkipWithError("no history database");
    return;
  }
  use_course_steps();
  for (auto _ : state) draw_statistics_window_once(path.c_str(), HISTORY_END + 3600, 1100, 820);
  state.counters["budget_us"] = budget_us;
  state.counters["runs"] = runs;
}

void BM_open_statistics_window(benchmark::State& state) {
  first_picture(state, history_path(), HISTORY_RUNS, 300000);
}
BENCHMARK(BM_open_statistics_window)->Unit(benchmark::kMillisecond);

// Resident memory now, in KiB.
long resident_kib() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The window left open while a learner practises: every run ended reads the
// records again and draws the window. Its memory stays flat: the growth per
// reload after the first ten, over a hundred more, on a 200-run history.
void BM_statistics_window_reloads(benchmark::State& state) {
  temp_dir dir;
  std::string file = dir.file("records.sqlite3");
  {
    auto store = records_store::open(file, nullptr);
    history_plan plan;
    plan.runs = 200;
    plan.days = 20;
    plan.last_day = HISTORY_END;
    if (store == nullptr || !write_history(*store, plan)) {
      state.SkipWithError("no history database");
      return;
    }
  }
  open_statistics_window(nullptr, file.c_str());
  // A reload as the program does it: the window read and drawn, and the
  // message loop taking the next message.
  auto reload = [] {
    reload_and_draw_statistics_window();
    MSG msg{};
    PostMessage(nullptr, WM_USER, 0, 0);
    GetMessage(&msg, nullptr, 0, 0);
  };
  constexpr int RELOADS = 100;
  long growth = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) reload();
    long before = resident_kib();
    for (int i = 0; i < RELOADS; ++i) reload();
    growth = resident_kib() - before;
  }
  close_statistics_window();
  state.counters["kib_per_reload"] = static_cast<double>(growth) / RELOADS;
  state.counters["budget_kib_per_reload"] = 16;
}
BENCHMARK(BM_statistics_window_reloads)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_statistics_first_picture_1000000_runs(benchmark::State& state) {
  first_picture(state, big_history_path(), BIG_HISTORY_RUNS, 250000);
}
BENCHMARK(BM_statistics_first_picture_1000000_runs)->Unit(benchmark::kMillisecond);

}  // namespace
