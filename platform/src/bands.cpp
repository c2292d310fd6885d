#include "platform/bands.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this much work a thread costs more than it saves: starting one
// takes tens of microseconds, half a million pixels copied some hundreds.
constexpr long long PIXELS_PER_THREAD = 1 << 19;
// The machine is shared with the rest of the desktop: a few cores are
// enough to take the wait off a redraw.
constexpr int MOST_THREADS = 4;
// The rows are cut into more bands than there are threads, and each thread
// takes the next band left until none is: rows differ in their work (the
// fingers of a hand against its palm), and no thread waits long for the
// others.
constexpr int BANDS_PER_THREAD = 4;

int thread_count(int rows, long long pixels) {
  const long long by_work = pixels / PIXELS_PER_THREAD;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::max<long long>(1, std::min<long long>({by_work, MOST_THREADS, cores, rows})));
}

}  // namespace

void for_each_band(int rows, long long pixels, const std::function<void(int first, int end)>& work) {
  if (rows <= 0) return;
  const int threads = thread_count(rows, pixels);
  if (threads == 1) {
    work(0, rows);
    return;
  }
  const int bands = std::min(rows, threads * BANDS_PER_THREAD);
  auto band_start = [&](int band) { return static_cast<int>(static_cast<long long>(rows) * band / bands); };
  std::atomic<int> next{0};
  auto take_bands = [&] {
    for (int band = next++; band < bands; band = next++) work(band_start(band), band_start(band + 1));
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(threads - 1));
  try {
    while (static_cast<int>(helpers.size()) < threads - 1) helpers.emplace_back(take_bands);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there and this one do the rest.
  }
  take_bands();
  for (std::thread& helper : helpers) helper.join();
}
