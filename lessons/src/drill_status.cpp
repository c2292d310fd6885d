// The drills' status line, from the recorder's open run and the one that
// ended last.
#include "lessons/drill_status.h"

#include <cstdio>

#include "host/host.h"
#include "lessons/drill_records.h"
#include "platform/sjis.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "practice/weak_text.h"
#include "records/recorder.h"

const drill_run_kind drill_run_kinds[] = {
    {RUN_DRILL, PRACTICE_LENGTH, false, false},
    {RUN_TIMED, PRACTICE_LENGTH, true, false},
    {RUN_WEAK, WEAK_TEXT_LENGTH, false, true},
};
const int drill_run_kind_count = sizeof(drill_run_kinds) / sizeof(drill_run_kinds[0]);

namespace {

// Whether the last call saw a drill's run open, and the result it left.
bool run_was_open = false;
std::string result;

const drill_run_kind* kind_of(const run_record& run) {
  for (const drill_run_kind& kind : drill_run_kinds) {
    if (kind.kind == run.kind) return &kind;
  }
  return nullptr;
}

const char* name_of(const run_record& run, const drill_run_kind& kind) {
  if (kind.named_by_step) return step_short_name(run.step);
  return stage_name(run.kind == RUN_TIMED ? TIMED_STAGE : run.stage);
}

int right_keys(const run_record& run) {
  return run.keys - run.misses;
}

std::string during(const run_record& run, const drill_run_kind& kind) {
  char line[160];
  if (kind.timed) {
    std::snprintf(line, sizeof line, SJ("%s ― %d/%d 打　残り %d 秒　ミス %d 回（%d 回で不合格）"),
                  name_of(run, kind), right_keys(run), kind.length, remaining_seconds, run.misses,
                  failing_misses(kind.length));
  } else {
    std::snprintf(line, sizeof line, SJ("%s ― %d/%d 打　ミス %d 回（%d 回で不合格）"), name_of(run, kind),
                  right_keys(run), kind.length, run.misses, failing_misses(kind.length));
  }
  return line;
}

// Where a stage passed leads: the next stage, and after the timed run the
// step the course went on to (the drill itself when it stays).
std::string passed(const run_record& run) {
  char line[160];
  if (run.kind == RUN_DRILL) {
    const char* next = run.stage < 3 ? stage_name(run.stage + 1) : SJ("時間制限の練習");
    std::snprintf(line, sizeof line, SJ("合格！ %s へ"), next);
  } else if (current_step != run.step) {
    std::snprintf(line, sizeof line, SJ("合格！ %s へ"), step_short_name(current_step));
  } else {
    std::snprintf(line, sizeof line, SJ("合格！ %sを修了"), step_short_name(run.step));
  }
  return line;
}

std::string after(const run_record& run, const drill_run_kind& kind) {
  char line[160];
  switch (run.ended) {
    case RUN_TYPED:
      if (run.passed) return passed(run);
      std::snprintf(line, sizeof line, SJ("ミス %d 回 ― もう一度"), run.misses);
      return line;
    case RUN_TIME_UP:
      std::snprintf(line, sizeof line, SJ("時間切れ ― %d/%d 打 ― もう一度"), right_keys(run), kind.length);
      return line;
    case RUN_STOPPED:
      std::snprintf(line, sizeof line, SJ("ミス %d 回で中止 ― もう一度"), run.misses);
      return line;
    default:
      return "";
  }
}

}  // namespace

std::string drill_status_line() {
  const run_record& run = record_current();
  const drill_run_kind* kind = kind_of(run);
  bool open = record_is_open() && kind != nullptr;
  // The run seen open last time is over: its result, unless it was left.
  if (run_was_open && !open && kind != nullptr && !record_is_open()) result = after(run, *kind);
  run_was_open = open;
  if (open) {
    result.clear();
    return during(run, *kind);
  }
  return result;
}

void forget_drill_result() {
  result.clear();
}

void reset_drill_status_state() {
  run_was_open = false;
  result.clear();
}
