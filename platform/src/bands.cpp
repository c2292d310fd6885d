#include "platform/bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

// One call's bands. The caller takes bands too and returns once every band
// is done, whether or not a helper ever woke for it: a helper that comes
// late finds none left and never touches the work, which is gone by then.
struct Job {
  const std::function<void(int, int)>* work;
  int rows, bands;
  std::atomic<int> next{0};
  int done = 0;  // under `mutex`
  std::mutex mutex;
  std::condition_variable all_done;

  int start(int band) const { return static_cast<int>(static_cast<long long>(rows) * band / bands); }
  void take_bands() {
    for (int band = next++; band < bands; band = next++) {
      (*work)(start(band), start(band + 1));
      std::lock_guard<std::mutex> lock(mutex);
      if (++done == bands) all_done.notify_all();
    }
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    all_done.wait(lock, [&] { return done == bands; });
  }
};

// Helpers that sleep between jobs, made when first wanted and kept for the
// run. Never destroyed: a helper may still sleep on them as the program
// ends.
class Helpers {
 public:
  // Offers the job to `wanted` helpers (fewer when no more can be made).
  void offer(const std::shared_ptr<Job>& job, int wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (started_ < wanted) {
      try {
        std::thread([this] { serve(); }).detach();
        ++started_;
      } catch (const std::system_error&) {
        break;
      }
    }
    jobs_.push_back(job);
    offers_.push_back(std::min(wanted, started_));
    wake_.notify_all();
  }

 private:
  void serve() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return !jobs_.empty(); });
        job = jobs_.front();
        if (--offers_.front() == 0) {
          jobs_.erase(jobs_.begin());
          offers_.erase(offers_.begin());
        }
      }
      job->take_bands();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Job>> jobs_;
  std::vector<int> offers_;  // how many more helpers each job is offered to
  int started_ = 0;
};

Helpers& helpers() {
  static auto* made = new Helpers();
  return *made;
}

}  // namespace

void for_each_band(int rows, long long pixels, const std::function<void(int first, int end)>& work) {
  if (rows <= 0) return;
  const int threads = thread_count(rows, pixels);
  if (threads == 1) {
    work(0, rows);
    return;
  }
  auto job = std::make_shared<Job>();
  job->work = &work;
  job->rows = rows;
  job->bands = std::min(rows, threads * BANDS_PER_THREAD);
  helpers().offer(job, threads - 1);
  job->take_bands();
  job->wait();
}
