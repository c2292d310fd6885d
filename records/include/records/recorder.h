// The recorder: every run a learner types becomes one record of the records
// database (records/store.h), and the last one the result line under the
// drawing.
//
// How a lesson records a run (all calls on the window's thread):
//
//   1. When the run can be typed (its string or text is shown and the keys
//      count), start it:
//        record_start({RUN_DRILL, step, stage, NO_LEVEL, practice_key_set});
//      A run still open is first ended as left (record_leave), so a lesson
//      that starts a fresh run need not end the old one itself.
//   2. For every key-down the run judges, before the lesson acts on it:
//        record_key(asked_vk, pressed_vk);
//      asked_vk is the virtual-key code the run expects now, pressed_vk the
//      one that came; equal codes are a right key, others a miss charged to
//      asked_vk (0 when the expected character has no key). Only in-memory
//      counters change here: no allocation and no file access, whatever the
//      database is doing. A Shift is recorded as the one it was (VK_LSHIFT,
//      VK_RSHIFT), and a right key struck with the Shift it needed also
//      counts a right press of that Shift:
//        record_shift_held(shift_vk);
//      which is in the Shift's own figures only: the run's keys and misses
//      count keystrokes, and Shift with its key is one.
//      The Japanese course says, right after record_start, where its phrases
//      come from (record_source).
//      The Japanese course also tells, after record_key, which kana the key
//      completed (record_kana_typed) or, for a key refused, which kana was
//      being typed (record_kana_miss).
//   3. When the run is over by its own rules:
//        record_end(RUN_TYPED, passed);            every key typed
//        record_end(RUN_TIME_UP, false);           the time ran out
//        record_end(RUN_STOPPED, false);           stopped for too many misses
//      and when the learner leaves it before that (Next, Previous, another
//      step from the menu, quitting):
//        record_leave();
//      Both do nothing when no run is open. A run left before its first key
//      is dropped: nothing was typed.
//
// A Japanese run's kana a minute are worked out from the kana it typed
// (record_kana_typed) over its duration, as the keys a minute are, unless
// record_end is given them (its fourth argument).
//
// The times come from the platform's millisecond clock (platform_msec),
// which tests and the scripted runner set by hand. The duration of a run is
// from record_start to its last key; a run whose time ran out lasts until
// record_end. The speed is the right keys a minute over that duration,
// unless the lesson gives the figure its own screen showed (record_end's
// third argument), as the word game does.
//
// The ended run is written to the database by record_commit, which the main
// window calls after each message it has handled, so the write never delays
// the drawing of the key that ended the run. One transaction a run; once it
// returns the run survives whatever happens to the program.
//
// Recording without a database (none opened, or it failed) still keeps the
// last result, so the result line works the same. The recorder never talks
// to the learner: the problem that ended recording is handed to the
// program's top (take_records_problem), which tells it.
#pragma once

#include "records/run.h"
#include "records/store.h"

struct run_start {
  run_kind kind;
  int step;
  int stage;    // 1..3 for the drill stages, 0 otherwise
  int level;    // the game's or the Japanese course's level, else NO_LEVEL
  int key_set;  // practice_key_set for the drills; KEY_SET_ROMAJI / KEY_SET_KANA
};

// The figure a lesson gives record_end when it has none of its own.
constexpr int SPEED_FROM_CLOCK = -1;

void record_start(const run_start& start);
void record_key(int asked_vk, int pressed_vk);
void record_shift_held(int shift_vk);
// Kana by their Shift-JIS code (run_kana_stat).
void record_kana_typed(const std::uint16_t* kana, int count);
void record_kana_miss(std::uint16_t kana);
void record_source(run_source source);
void record_end(run_ending ending, bool passed, int speed = SPEED_FROM_CLOCK,
                int kana_speed = SPEED_FROM_CLOCK);
void record_leave();
bool record_is_open();
// The run being typed, as gathered so far (its per-key lists are filled in
// only when it ends).
const run_record& record_current();

// ---- for the program's top (start-up, the message loop, shutdown) ----

// Opens (creating it when missing) the database at path, or the default
// place (records_default_path) for nullptr. False when it cannot be used:
// the course goes on without recording, and the problem waits to be told
// (take_records_problem).
bool records_open(const char* path = nullptr);
bool records_are_open();
// The database the runs are written to, for what the lessons read of the
// learner's history (null when none is open). Every run ended is in it
// once record_commit has run, after each message.
const records_store* records_in_use();
// Writes every run that has ended since the last call. True when a run was
// written or the last result changed (the result line and an open
// statistics window are to be shown again).
bool record_commit();
// Leaves the open run, writes it and closes the database.
void records_close();
// $XDG_DATA_HOME/zorvanta/records.sqlite3 (~/.local/share/zorvanta/...), or
// in the folder the platform gives for data (platform/testing.h); "" (a
// temporary database) without a home folder.
const char* records_default_path();

// Why recording ended (the database could not be opened, or a write
// failed), for the program's top to tell the learner once: the first
// problem of the session, returned by the first call after it;
// store_error::none otherwise. Nothing here talks to the learner.
store_error take_records_problem();
// The database the recorder writes (or tried to): the path records_open
// was given, else the default.
const char* records_path();

// The last run that ended by itself (typed, out of time or stopped), which
// the result line under the drawing shows (lessons/result_line.h). At
// start-up it is the last such run in the database; null when there is none.
const run_record* last_result_run();

// Back to the start values, for a fresh program in the same process (the
// database is closed first).
void reset_recorder_state();
// Tests: the open database may not grow beyond this many pages (0: its size
// now), so that a commit finds the disk full.
void records_limit_pages_for_test(int pages);
