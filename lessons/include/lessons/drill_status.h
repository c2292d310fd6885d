// What the line under the drawing says while a drill is practised, worked
// out after every message from the run the recorder has open
// (records/recorder.h): every drill that records its runs gets it.
//
//   during a run      練習2 ― 12/30 打　ミス 2 回（5 回で不合格）
//   the timed run     時間制限 ― 12/30 打　残り 18 秒　ミス 2 回（5 回で不合格）
//   the weak keys     苦手なキーの練習 ― 12/60 打　ミス 2 回（9 回で不合格）
//   after a run       合格！ 練習3 へ / ミス 5 回 ― もう一度 / 時間切れ ― 18/30 打 ― もう一度
//
// The result of a run that ended by itself stays until the next key (or
// command); at any other time the line is "" and the result line stands.
#pragma once

#include <string>

#include "records/run.h"

// The kinds of run that are a drill's: the keys of its string (the misses
// that fail it follow from the pass test), whether it runs against the
// countdown, and whether the line names it by its step (苦手なキーの練習)
// rather than its stage (練習1 to 練習3, 時間制限). A drill stage passed
// leads to the next stage; any other run passed to the step the course
// went on to.
struct drill_run_kind {
  run_kind kind;
  int length;
  bool timed;
  bool named_by_step;
};
extern const drill_run_kind drill_run_kinds[];
extern const int drill_run_kind_count;

// The line now (Shift-JIS). Call it after every message the main window
// handles: a run that ended since the call before leaves its result.
std::string drill_status_line();
// A key the lessons get, or a command: the result shown goes.
void forget_drill_result();

// Back to the start values, for a fresh program in the same process.
void reset_drill_status_state();
