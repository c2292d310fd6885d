// The clock that time() reads and the millisecond clock that durations are
// measured on, which tests may set, and the generator behind srand() and
// rand().
#include <chrono>
#include <cstdint>
#include <ctime>

#include "layer.h"

namespace {

// The test clock: whole seconds and the milliseconds past them. Sums wrap
// instead of overflowing, so a script may set any time.
struct Clock {
  bool set = false;
  long seconds = 0;
  long milliseconds = 0;  // 0..999
};

Clock& test_clock() {
  static Clock clock;
  return clock;
}

uint32_t& generator_state() {
  static uint32_t state = 1;
  return state;
}

long wrapping_add(long a, long b) {
  return static_cast<long>(static_cast<unsigned long>(a) + static_cast<unsigned long>(b));
}

}  // namespace

void set_layer_clock(long seconds) {
  test_clock().set = true;
  test_clock().seconds = seconds;
  test_clock().milliseconds = 0;
}

void advance_layer_clock(long milliseconds) {
  Clock& clock = test_clock();
  if (!clock.set) set_layer_clock(static_cast<long>(std::time(nullptr)));
  long sum = clock.milliseconds + milliseconds % 1000;
  clock.seconds = wrapping_add(clock.seconds, milliseconds / 1000 + sum / 1000);
  clock.milliseconds = sum % 1000;
}

void reset_generator() {
  generator_state() = 1;
}

long platform_time() {
  return test_clock().set ? test_clock().seconds : static_cast<long>(std::time(nullptr));
}

// A real run counts on the steady clock, which no change of the system time
// moves; the test clock counts from its seconds.
long long platform_milliseconds() {
  const Clock& clock = test_clock();
  if (clock.set) {
    return static_cast<long long>(static_cast<unsigned long long>(clock.seconds) * 1000ull +
                                  static_cast<unsigned long long>(clock.milliseconds));
  }
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

void platform_srand(unsigned seed) {
  generator_state() = seed;
}

int platform_rand() {
  uint32_t& state = generator_state();
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
