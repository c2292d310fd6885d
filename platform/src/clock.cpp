// The clock that time() reads, which tests may set, and the generator behind
// srand() and rand().
#include <cstdint>
#include <ctime>

#include "layer.h"

namespace {

struct Clock {
  bool set = false;
  long seconds = 0;
};

Clock& test_clock() {
  static Clock clock;
  return clock;
}

uint32_t& generator_state() {
  static uint32_t state = 1;
  return state;
}

}  // namespace

void set_layer_clock(long seconds) {
  test_clock().set = true;
  test_clock().seconds = seconds;
}

void reset_generator() {
  generator_state() = 1;
}

long platform_time() {
  return test_clock().set ? test_clock().seconds : static_cast<long>(std::time(nullptr));
}

void platform_srand(unsigned seed) {
  generator_state() = seed;
}

int platform_rand() {
  uint32_t& state = generator_state();
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
