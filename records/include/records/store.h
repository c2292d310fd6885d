// The records database: one SQLite file (the system's libsqlite3), in WAL
// mode, one transaction a run. Its schema carries its version in
// PRAGMA user_version and is brought up to date by the migrations of
// records/src/schema.cpp when it is opened.
//
// Tables:
//   runs              one row a run: started (seconds since the epoch, UTC),
//                     kind, step, stage, key_set, level (NULL without one),
//                     keys, misses, duration_ms, speed, passed, ended,
//   run_keys          per run and key asked: presses, misses, timed, total_ms
//   run_confusions    per run and (asked, pressed) pair: count
//                     and (version 4) kana_per_minute (NULL but for the
//                     Japanese course), (version 5) source (the Japanese
//                     course's words: builtin, list, own; NULL for the
//                     others and for earlier runs)
//   key_totals        (version 2) the run_keys of every run, by kind, step
//                     and (version 4) key_set: the Japanese course's input
//                     method, 0 for every other run
//   confusion_totals  (version 2) the run_confusions, by kind, step and
//                     (version 4) key_set
//   day_totals        (version 2) runs and time per local day, kind, step and
//                     (version 4) key_set, the keys, misses and time of the
//                     finished ones, and (version 4) how many of those have
//                     a kana speed and the sum of their kana speeds
//   run_kana          (version 3) per run and kana typed (the character, in
//                     UTF-8): presses, misses, timed, total_ms and (version
//                     6) keys, the key-downs of the timed presses (NULL in
//                     the runs before)
//   kana_totals       (version 3) the run_kana, by kind, step and key_set,
//                     and (version 6) their keys and keyed_ms, the time of
//                     the rows that counted their keys
// The statistics read the totals and indexed ranges of runs (by time, by
// step, by kind); nothing stores single keystrokes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/run.h"

struct sqlite3;

// Why the database cannot be used.
enum class store_error {
  none,
  cannot_create,  // the folder or the file cannot be made
  read_only,      // the file or its folder cannot be written
  locked,         // another program holds it
  corrupt,        // not a database, or damaged
  full,           // the disk (or the file's limit) is full
  too_new,        // written by a later version of the program
  foreign,        // another program's database in its place
  side_file,      // one of SQLite's side files beside it is not a plain file
  other,
};

class records_store {
 public:
  // Opens the file, creating it and its folders when missing, and migrates
  // it to the current schema. Null with *error set when it cannot be used;
  // detail gets SQLite's own message.
  static std::unique_ptr<records_store> open(const std::string& path, store_error* error,
                                             std::string* detail = nullptr);
  // Opens an existing file only to read it, changing nothing in it (SQLite
  // may leave its empty side files beside it): a file or folder that may
  // not be written is read too, and one of an older version is read
  // through a migrated copy in memory.
  static std::unique_ptr<records_store> open_to_read(const std::string& path, store_error* error,
                                                     std::string* detail = nullptr);
  ~records_store();
  records_store(const records_store&) = delete;
  records_store& operator=(const records_store&) = delete;

  // One transaction: the runs, their per-key and confusion rows and the
  // totals. False (the database unchanged) with *error set when it fails.
  bool write(const run_record* runs, int count, store_error* error, std::string* detail = nullptr);
  bool write(const run_record& run, store_error* error, std::string* detail = nullptr) {
    return write(&run, 1, error, detail);
  }

  // Every run in the order written; with details, per_key and confusions
  // are filled in too. Stops early when the callback returns false. False
  // when the rows could not all be read (*error says why).
  bool for_each_run(bool details, const std::function<bool(const run_record&)>& callback,
                    store_error* error = nullptr, std::string* detail = nullptr) const;
  // The last run that did not end by being left, into *run; false when none.
  bool last_ended_run(run_record* run) const;
  std::int64_t run_count() const;

  // The schema version the program writes, and the version each migration
  // brings a database to, in their order.
  static int current_version();
  static std::vector<int> migration_versions();
  int version() const;

  // Tests: a limit on the file's pages, to see a full disk.
  void limit_pages_for_test(int pages);
  sqlite3* handle() const { return db_; }

 private:
  explicit records_store(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// The store error an SQLite result code stands for.
store_error store_error_from_sqlite(int code);

// A run's numbers brought into the ranges the program writes: the file is
// outside input, and a row edited by hand must not make a figure overflow.
void keep_in_range(run_record& run);
