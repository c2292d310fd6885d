// The process's time zone set for a test (TZ, which child processes
// inherit too) and put back at the end.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <string>

class scoped_time_zone {
 public:
  explicit scoped_time_zone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~scoped_time_zone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  scoped_time_zone(const scoped_time_zone&) = delete;
  scoped_time_zone& operator=(const scoped_time_zone&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};
