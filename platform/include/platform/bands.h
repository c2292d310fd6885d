// Work over the rows of a large area, shared among a few threads: a redraw
// after a resize to a large window copies and computes millions of pixels,
// and one core alone keeps the screen waiting for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Calls work(first, end) for bands of the rows [0, rows) that together
// cover every row once, in parallel when `pixels` (the work the rows hold
// in all) is worth the threads, else once for all the rows on this thread.
// Returns when every band is done. The bands must not write to the same
// memory.
void for_each_band(int rows, long long pixels, const std::function<void(int first, int end)>& work);

// The parts of for_each_band, which its tests drive directly.

// Hands out the bands of one job, each once, to whichever thread asks. It
// never counts past the last band, however many helpers come late: a count
// that ran on would one day wrap round and hand a band of a job long gone.
class band_counter {
 public:
  explicit band_counter(int bands) : bands_(bands) {}
  // The next band, or -1 when every band has been handed out.
  int take();
  int handed_out() const { return next_.load(); }

 private:
  std::atomic<int> next_{0};
  const int bands_;
};

// The first row of each band when `rows` are cut into `bands`: the bands
// differ by at most one row.
int band_start(int rows, int bands, int band);

// Helper threads that take bands of the jobs offered to them and sleep
// between jobs. A job is offered only to helpers that exist, so one that
// no helper could be started for is done by its caller alone and never
// waits in the queue.
class band_helpers {
 public:
  // may_start is asked before each thread is made (for tests: a thread
  // that cannot be started); empty, every start is tried.
  explicit band_helpers(std::function<bool()> may_start = {});
  // Wakes the helpers and waits for them to end. The program's helpers are
  // never destroyed: one may still sleep on them as the program ends.
  ~band_helpers();
  band_helpers(const band_helpers&) = delete;
  band_helpers& operator=(const band_helpers&) = delete;

  // work for every band of `rows` cut into `bands`, on this thread and on
  // up to `helpers` helpers (fewer when no more can be started); returns
  // once every band is done.
  void run(int rows, int bands, int helpers, const std::function<void(int first, int end)>& work);
  int started() const;
  // Jobs still offered to a helper that has not taken them.
  int jobs_waiting() const;

 private:
  struct job;
  struct offer {
    std::shared_ptr<job> what;
    int helpers;  // how many more helpers it is offered to
  };
  int start_helpers(int wanted);
  void serve();

  std::function<bool()> may_start_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<offer> offers_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};
