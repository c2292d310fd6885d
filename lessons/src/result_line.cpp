#include "lessons/result_line.h"

#include <cstdio>

#include "host/host.h"
#include "lessons/drill_records.h"
#include "lessons/japanese.h"
#include "lessons/word_game.h"
#include "platform/sjis.h"
#include "resources/ids.h"

namespace {

const char* run_name(const run_record& run) {
  switch (run.kind) {
    case RUN_GAME:
      return step_short_name(WORD_GAME_STEP);
    case RUN_JAPANESE:
      return japanese_course_name(run.key_set == KEY_SET_KANA ? input_mode::kana : input_mode::romaji);
    default:
      return step_short_name(run.step);
  }
}

// The stage of a drill; the level of the others, as their screens title it
// and on their own ladders, so that MAX is above each one's top level.
std::string run_part(const run_record& run) {
  if (run.kind == RUN_DRILL || run.kind == RUN_TIMED) {
    return stage_name(run.kind == RUN_TIMED ? TIMED_STAGE : run.stage);
  }
  if (run.level == NO_LEVEL) return "";
  char level[32];
  format_level(level, sizeof level, run.kind == RUN_JAPANESE ? japanese_ladder : game_ladder, run.level);
  return level;
}

const char* verdict(const run_record& run) {
  switch (run.ended) {
    case RUN_TYPED:
      return run.passed ? SJ("合格") : SJ("不合格");
    case RUN_TIME_UP:
      return SJ("時間切れ");
    case RUN_STOPPED:
      return SJ("中止");
    default:
      return SJ("中断");
  }
}

// Keys a minute; for the Japanese course the kana a minute its levels
// count first, the keys after them.
std::string speed_part(const run_record& run) {
  char speed[64];
  if (run.kana_per_minute != NO_KANA_SPEED) {
    std::snprintf(speed, sizeof speed, SJ("%d字/分（%d打/分）"), run.kana_per_minute, run.speed);
  } else {
    std::snprintf(speed, sizeof speed, SJ("%d打/分"), run.speed);
  }
  return speed;
}

}  // namespace

std::string result_line(const run_record* run) {
  if (run == nullptr) return "";
  std::string part = run_part(*run);
  char line[256];
  std::snprintf(line, sizeof line, SJ("前回：%s%s%s ― %d打 ミス%d回 %s %s"), run_name(*run),
                part.empty() ? "" : " ", part.c_str(), run->keys - run->misses, run->misses,
                speed_part(*run).c_str(), verdict(*run));
  return line;
}
