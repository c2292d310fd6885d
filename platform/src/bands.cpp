#include "platform/bands.h"

#include <algorithm>
#include <system_error>

namespace {

// Below this much work a thread costs more than it saves: waking one takes
// tens of microseconds, half a million pixels copied some hundreds.
constexpr long long PIXELS_PER_THREAD = 1 << 19;
// The machine is shared with the rest of the desktop: a few cores are
// enough to take the wait off a redraw.
constexpr int MOST_THREADS = 4;
// The rows are cut into more bands than there are threads, and each thread
// takes the next band left until none is: rows differ in their work (the
// fingers of a hand against its palm), and no thread waits long for the
// others.
constexpr int BANDS_PER_THREAD = 4;

// Asked once: the system answers by reading files.
int cores() {
  static const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return count;
}

int thread_count(int rows, long long pixels) {
  const long long by_work = pixels / PIXELS_PER_THREAD;
  if (by_work < 2) return 1;
  return static_cast<int>(
      std::max<long long>(1, std::min<long long>({by_work, MOST_THREADS, cores(), rows})));
}

band_helpers& program_helpers() {
  static auto* made = new band_helpers();
  return *made;
}

}  // namespace

int band_counter::take() {
  int band = next_.load();
  while (band < bands_ && !next_.compare_exchange_weak(band, band + 1)) {
  }
  return band < bands_ ? band : -1;
}

int band_start(int rows, int bands, int band) {
  return static_cast<int>(static_cast<long long>(rows) * band / bands);
}

// One call's bands. The caller takes bands too and returns once every band
// is done, whether or not a helper ever woke for it: a helper that comes
// late finds none left and never touches the work, which is gone by then.
struct band_helpers::job {
  job(const std::function<void(int, int)>& w, int r, int b) : work(&w), rows(r), bands(b), counter(b) {}
  const std::function<void(int, int)>* work;
  int rows, bands;
  band_counter counter;
  int done = 0;  // under `mutex`
  std::mutex mutex;
  std::condition_variable all_done;

  void take_bands() {
    for (int band = counter.take(); band >= 0; band = counter.take()) {
      (*work)(band_start(rows, bands, band), band_start(rows, bands, band + 1));
      std::lock_guard<std::mutex> lock(mutex);
      if (++done == bands) all_done.notify_all();
    }
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    all_done.wait(lock, [&] { return done == bands; });
  }
};

band_helpers::band_helpers(std::function<bool()> may_start) : may_start_(std::move(may_start)) {}

band_helpers::~band_helpers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// Under mutex_. The helpers there are, at most `wanted`.
int band_helpers::start_helpers(int wanted) {
  while (static_cast<int>(threads_.size()) < wanted) {
    if (may_start_ && !may_start_()) break;
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return std::min(wanted, static_cast<int>(threads_.size()));
}

void band_helpers::run(int rows, int bands, int helpers, const std::function<void(int, int)>& work) {
  if (rows <= 0 || bands <= 0) return;
  auto what = std::make_shared<job>(work, rows, std::min(rows, bands));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int offered = helpers > 0 ? start_helpers(helpers) : 0;
    if (offered > 0) offers_.push_back(offer{what, offered});
  }
  wake_.notify_all();
  what->take_bands();
  what->wait();
}

void band_helpers::serve() {
  for (;;) {
    std::shared_ptr<job> what;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !offers_.empty(); });
      if (stopping_) return;
      what = offers_.front().what;
      if (--offers_.front().helpers == 0) offers_.pop_front();
    }
    what->take_bands();
  }
}

int band_helpers::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(threads_.size());
}

int band_helpers::jobs_waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(offers_.size());
}

void for_each_band(int rows, long long pixels, const std::function<void(int first, int end)>& work) {
  if (rows <= 0) return;
  const int threads = thread_count(rows, pixels);
  if (threads == 1) {
    work(0, rows);
    return;
  }
  program_helpers().run(rows, threads * BANDS_PER_THREAD, threads - 1, work);
}
