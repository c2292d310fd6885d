// Benchmarks of the real program, run in this process on the toolkit's
// offscreen screen. The program is started as its own main() starts it (not
// in the tests' scripted mode), so its window is shown and every change a
// handler draws goes on to the client widget's repaint into the toolkit's
// backing store; a pump returns only after the toolkit has handled that
// repaint. Each drill benchmark is run at a small and a 4K client area.
//
// Sections:
//   1. Starting the program and pumping its messages
//   2. Drill: one key press and release, and a full paint
//   3. Practice strings, the game text and the settings file
//   4. main
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "keyboard/hand.h"
#include "keyboard/render.h"
#include "lessons/course.h"
#include "lessons/home_row.h"
#include "lessons/word_game.h"
#include "platform/entry.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "support/files.h"
#include "window/main_window.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Starting the program and pumping its messages
// ---------------------------------------------------------------------------

constexpr int WRONG_KEY = 'Q';  // never in the home row's strings
// The small client area the large ones are measured against.
constexpr int SMALL_WIDTH = 632, SMALL_HEIGHT = 434;

temp_dir* config_dir = nullptr;

// Runs the queued messages until no paint is left. The layer takes the
// toolkit's events before it looks at its queue, so the last, empty look
// also runs the repaint of the client widget that the drawing asked for.
void settle() {
  platform_test::settle(dispatch_one);
}

void press(int key) {
  platform_test::key_down(key);
  platform_test::key_up(key);
}

// A fresh program at that client size in step 1's drill, phase 0 (the key
// to press coloured, the hand on it). Sound is off, so a miss plays nothing.
bool start_in_drill(int width, int height) {
  platform_test::reset();
  reset_smooth_hands();
  write_file(config_dir->file("ZORVAN.INI"), "[nobody]\nStep=1\nSound=off\nSymbol=on\nSmooth=off\n");
  platform_test::set_config_dir(config_dir->path());
  current_step = 0;
  unlocked_step = 0;
  sub_step = 0;
  last_key_down = 0;
  window_resized = false;
  home_drill_phase = 0;
  home_drill_keyboard_saved = false;
  use_course_steps();
  app_start(CreateInstance(&zorvanta_resources), nullptr, SW_SHOWNORMAL);
  platform_test::resize_client(width, height);
  settle();
  platform_test::choose_menu_item(HOME_ROW_STEP);
  settle();
  press(KEY_SPACE);  // the introduction's Space starts the drill
  settle();
  // The line under the drawing grows with the window's size and the drill's
  // text: sized once more, the window has the bars it keeps in the drill.
  if (platform_test::client_width() != width || platform_test::client_height() != height) {
    platform_test::resize_client(width, height);
    settle();
  }
  return current_step == HOME_ROW_STEP && sub_step == 1 && home_drill_phase == 0 &&
         platform_test::client_width() == width && platform_test::client_height() == height;
}

void stop() {
  app_shutdown();
}

// How many client pixels one action changes: the rectangles a key event
// redraws should stay small whatever the size of the window.
template <typename Action>
long changed_pixels(Action action) {
  const int w = platform_test::client_width(), h = platform_test::client_height();
  std::vector<COLORREF> before(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) before[static_cast<size_t>(y) * w + x] = platform_test::client_pixel(x, y);
  action();
  long changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      changed += before[static_cast<size_t>(y) * w + x] != platform_test::client_pixel(x, y);
  return changed;
}

// The 4K run of a drill benchmark is measured against its small run: a
// ratio of two runs of one process holds on a busy machine, where a budget
// in microseconds does not. The goal is what the 4K run may cost at most,
// as a multiple of the small one.
void report_goal(benchmark::State& state, double goal) {
  state.counters["goal_ratio"] = goal;
  state.counters["client_px"] = static_cast<double>(state.range(0) * state.range(1));
}

// ---------------------------------------------------------------------------
// 2. Drill: one key press and release, and a full paint
// ---------------------------------------------------------------------------

// A wrong key: the miss lights it red, its release restores it from the
// snapshot and colours the expected key again with the hand on it. A miss in
// phase 0 never changes the phase, so every iteration does the same work.
void BM_drill_key_press_release(benchmark::State& state) {
  if (!start_in_drill(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
    state.SkipWithError("could not reach the drill at that size");
    stop();
    return;
  }
  const int cursor = practice_cursor;
  long down_px = changed_pixels([] {
    platform_test::key_down(WRONG_KEY);
    settle();
  });
  long up_px = changed_pixels([] {
    platform_test::key_up(WRONG_KEY);
    settle();
  });
  for (auto _ : state) {
    press(WRONG_KEY);
    settle();
  }
  if (home_drill_phase != 0 || practice_cursor != cursor) state.SkipWithError("the miss changed the drill");
  // The key and its legends grow with the window (30 times the pixels from
  // the small to the 4K area); the hand laid again and the snapshot copied
  // back must not.
  report_goal(state, 8);
  state.counters["key_down_changed_px"] = static_cast<double>(down_px);
  state.counters["key_up_changed_px"] = static_cast<double>(up_px);
  stop();
}
BENCHMARK(BM_drill_key_press_release)
    ->Args({SMALL_WIDTH, SMALL_HEIGHT})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The whole client area invalid and the keyboard snapshot stale, as after a
// phase change: the paint draws title, keyboard, snapshot, message and the
// coloured key with the hand, and the widget repaints all of it.
void BM_drill_full_paint(benchmark::State& state) {
  if (!start_in_drill(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
    state.SkipWithError("could not reach the drill at that size");
    stop();
    return;
  }
  for (auto _ : state) {
    HDC surface = GetDC(main_window);
    invalidate_all(surface);
    ReleaseDC(main_window, surface);
    home_drill_keyboard_saved = false;
    settle();
  }
  if (!home_drill_keyboard_saved) state.SkipWithError("the paint took no snapshot");
  // The whole window is drawn: a larger paint may grow with its pixels (the
  // 4K one has 30.2 times those of the small), and no faster.
  report_goal(state, static_cast<double>(state.range(0) * state.range(1)) / (SMALL_WIDTH * SMALL_HEIGHT));
  stop();
}
BENCHMARK(BM_drill_full_paint)
    ->Args({SMALL_WIDTH, SMALL_HEIGHT})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// 3. Practice strings, the game text and the settings file
// ---------------------------------------------------------------------------

// Over each lesson's key range: 11 home row, 23 upper, 33 lower, 47 number.
void BM_pr_string_plain(benchmark::State& state) {
  set_key_count(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pr_string(false);
    benchmark::DoNotOptimize(practice_string);
  }
}
BENCHMARK(BM_pr_string_plain)->Arg(11)->Arg(23)->Arg(33)->Arg(47);

// A failed run's misses, spread over a few keys, weight the next string.
void BM_pr_string_adaptive(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  set_key_count(keys);
  for (auto _ : state) {
    for (int k = 0; k <= keys; k += 3) miss_counts[k] = 1 + k % 4;
    pr_string(true);
    benchmark::DoNotOptimize(practice_string);
  }
}
BENCHMARK(BM_pr_string_adaptive)->Arg(11)->Arg(23)->Arg(33)->Arg(47);

// A game run's 120-character text from the word list (loaded on the first
// call and kept, as in the game).
void BM_read_words(benchmark::State& state) {
  read_words();
  for (auto _ : state) {
    read_words();
    benchmark::DoNotOptimize(game_text);
  }
  close_word_list();
}
BENCHMARK(BM_read_words);

// The same with the word list read and cut up again each time, as at the
// first run after start-up.
void BM_read_words_with_loading(benchmark::State& state) {
  for (auto _ : state) {
    close_word_list();
    read_words();
    benchmark::DoNotOptimize(game_text);
  }
  close_word_list();
}
BENCHMARK(BM_read_words_with_loading);

// The start-up read of the settings file (the four values) at the largest
// file that is read, a megabyte: of empty lines, the most lines a file of
// that size holds, and of one long line. Time and memory grow with the
// file's bytes, not with a table of its lines.
void BM_load_settings_at_the_size_limit(benchmark::State& state) {
  constexpr size_t LIMIT = 1024 * 1024;
  std::string head = "[nobody]\nSound=on\nSymbol=on\nStep=3\n";
  std::string file = head + (state.range(0) == 0 ? std::string(LIMIT - head.size() - 9, '\n')
                                                 : "; " + std::string(LIMIT - head.size() - 12, 'x') + "\n");
  file += "Level=2\n";
  write_file(config_dir->file("ZORVAN.INI"), file);
  platform_test::set_config_dir(config_dir->path());
  char value[8];
  for (auto _ : state) {
    GetPrivateProfileString("nobody", "Sound", "off", value, sizeof value, "ZORVAN.INI");
    GetPrivateProfileString("nobody", "Symbol", "off", value, sizeof value, "ZORVAN.INI");
    benchmark::DoNotOptimize(GetPrivateProfileInt("nobody", "Step", 0, "ZORVAN.INI"));
    if (GetPrivateProfileInt("nobody", "Level", 0, "ZORVAN.INI") != 2) state.SkipWithError("Level not read");
  }
  state.counters["budget_us"] = 50000;
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_load_settings_at_the_size_limit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// 4. main
// ---------------------------------------------------------------------------

// The console output, followed by a figure line for each benchmark with a
// goal (its largest client area against its smallest) or a budget of its
// own (a time that does not grow with the machine's load, such as reading
// a file), by the median time when repeated.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  ratio_reporter() : benchmark::ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool repeated = run.run_type == Run::RT_Aggregate;
      // A benchmark that could not run is a figure not measured, not one
      // left out.
      if (run.error_occurred) {
        std::string args = run.run_name.args;
        std::replace(args.begin(), args.end(), '/', 'x');
        std::string name = run.run_name.function_name;
        if (name.rfind("BM_", 0) == 0) name = name.substr(3);
        failed_.insert(name + (args.empty() ? "" : "_" + args));
        continue;
      }
      if (repeated && run.aggregate_name != "median") continue;
      double us = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
      std::string args = run.run_name.args;
      std::replace(args.begin(), args.end(), '/', 'x');
      std::string name = run.run_name.function_name;
      if (name.rfind("BM_", 0) == 0) name = name.substr(3);
      auto goal = run.counters.find("goal_ratio");
      auto pixels = run.counters.find("client_px");
      auto budget = run.counters.find("budget_us");
      if (goal != run.counters.end() && pixels != run.counters.end())
        sizes_[name].push_back({args, pixels->second.value, us, goal->second.value});
      if (budget != run.counters.end())
        budgets_.push_back({name + (args.empty() ? "" : "_" + args), us, budget->second.value});
      auto growth = run.counters.find("kib_per_reload");
      auto growth_budget = run.counters.find("budget_kib_per_reload");
      if (growth != run.counters.end() && growth_budget != run.counters.end())
        memory_.push_back({name, growth->second.value, growth_budget->second.value});
    }
  }

  void Finalize() override {
    benchmark::ConsoleReporter::Finalize();
    std::printf("\n");
    for (auto& [name, runs] : sizes_) {
      if (runs.size() < 2) continue;
      auto by_pixels = [](const size_run& a, const size_run& b) { return a.pixels < b.pixels; };
      const size_run& small = *std::min_element(runs.begin(), runs.end(), by_pixels);
      const size_run& large = *std::max_element(runs.begin(), runs.end(), by_pixels);
      double ratio = large.us / small.us;
      std::printf("figure %s_%s_vs_%s zorvanta=%.1fus floor=%.1fus ratio=%.2f goal=<=%.1f%s\n", name.c_str(),
                  large.args.c_str(), small.args.c_str(), large.us, small.us, ratio, large.goal,
                  ratio <= large.goal ? "" : " OVER");
    }
    for (const std::string& name : failed_)
      std::printf("figure %s zorvanta=none floor=- ratio=- goal=- NOT MEASURED\n", name.c_str());
    for (const budget_run& b : budgets_) {
      // Budgets of a few microseconds (a key recorded) need the nanoseconds.
      std::printf(b.budget_us < 10 ? "figure %s zorvanta=%.3fus floor=- ratio=- goal=<=%.0fus%s\n"
                                   : "figure %s zorvanta=%.1fus floor=- ratio=- goal=<=%.0fus%s\n",
                  b.name.c_str(), b.us, b.budget_us, b.us <= b.budget_us ? "" : " OVER");
    }
    for (const budget_run& m : memory_) {
      std::printf("figure %s zorvanta=%.1fKiB_per_reload floor=- ratio=- goal=<=%.0fKiB%s\n", m.name.c_str(),
                  m.us, m.budget_us, m.us <= m.budget_us ? "" : " OVER");
    }
    std::fflush(stdout);
  }

 private:
  struct size_run {
    std::string args;
    double pixels, us, goal;
  };
  std::map<std::string, std::vector<size_run>> sizes_;
  struct budget_run {
    std::string name;
    double us, budget_us;
  };
  std::vector<budget_run> budgets_;
  std::vector<budget_run> memory_;  // KiB of growth in place of microseconds
  std::set<std::string> failed_;
};

int run_benchmarks(HINSTANCE, HINSTANCE, const char*, int) {
  benchmark::AddCustomContext("goal.BM_drill_key_press_release", "3840/2160 at most 8 times 632/434");
  benchmark::AddCustomContext("goal.BM_drill_full_paint",
                              "3840/2160 at most 30.2 times 632/434 (the pixels)");
  benchmark::AddCustomContext("budget.BM_load_settings_at_the_size_limit", "50000 us");
  benchmark::AddCustomContext("drill.platform",
                              "toolkit offscreen screen, window shown, widget repaint included");
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Headless whatever the session, with a lock, settings and records of its
  // own so that a running copy of the program is neither refused nor
  // disturbed, and the drills typed here never reach the learner's records
  // (nor wait on a box about them).
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  temp_dir runtime;
  temp_dir config;
  temp_dir data;
  config_dir = &config;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  // Nobody is there to close a box: it is told on stderr and answered, so
  // that a run never waits for ever, and the benchmark that met it says so.
  platform_test::answer_message_boxes([](const platform_test::MessageBoxRecord& box) {
    std::fprintf(stderr, "zorvanta-bench: message box \"%s\": %s\n",
                 zv_sjis::sjis_to_utf8(box.caption).c_str(), zv_sjis::sjis_to_utf8(box.text).c_str());
  });
  return platform_main(argc, argv, &zorvanta_resources, run_benchmarks);
}
