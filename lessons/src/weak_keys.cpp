// The weak-key drill (苦手なキーの練習).
//
// Sections:
//   1. The texts that name the keys and their figures
#include "lessons/weak_keys.h"

#include <cstdio>

#include "keyboard/key_tables.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. The texts that name the keys and their figures
// ---------------------------------------------------------------------------

namespace {

bool has_presses(const key_total* k) {
  return k != nullptr && k->presses + k->misses > 0;
}

bool has_time(const key_total* k) {
  return has_presses(k) && k->timed > 0;
}

// Whole percents and milliseconds, cut toward zero as a person reads them.
std::int64_t miss_percent(const key_total& k) {
  return k.misses * 100 / (k.presses + k.misses);
}

std::int64_t mean_ms(const key_total& k) {
  return k.total_ms / k.timed;
}

std::string figure(const char* format, std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

}  // namespace

std::string weak_key_result_line(int vk, const key_total* before, const key_total* now) {
  const std::string none = SJ("―");
  const std::string arrow = SJ(" → ");
  std::string line = key_name(vk) + SJ("：ミス率 ");
  line += (has_presses(before) ? figure("%lld%%", miss_percent(*before)) : none) + arrow;
  line += has_presses(now) ? figure("%lld%%", miss_percent(*now)) : none;
  if (has_time(before) && has_time(now)) {
    line += SJ("、平均 ") + figure("%lldms", mean_ms(*before)) + arrow + figure("%lldms", mean_ms(*now));
  }
  return line;
}

std::string weak_keys_named(const std::vector<int>& keys) {
  std::string text = SJ("今回の苦手なキー：");
  for (std::size_t i = 0; i < keys.size(); ++i) text += (i > 0 ? " " : "") + key_name(keys[i]);
  return text;
}
