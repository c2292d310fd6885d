// The records database: one SQLite file (the system's libsqlite3), in WAL
// mode, one transaction a run. Its schema carries its version in
// PRAGMA user_version and is brought up to date by the migrations of
// records/src/schema.cpp when it is opened.
//
// Tables (version 1):
//   runs            one row a run: started (seconds since the epoch, UTC),
//                   kind, step, stage, key_set, level (NULL without one),
//                   keys, misses, duration_ms, speed, passed, ended
//   run_keys        per run and key asked: presses, misses, timed, total_ms
//   run_confusions  per run and (asked, pressed) pair: count
// The statistics read indexed ranges of runs (by time, by kind and step);
// nothing stores single keystrokes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
  other,
};

class records_store {
 public:
  // Opens the file, creating it and its folders when missing, and migrates
  // it to the current schema. Null with *error set when it cannot be used;
  // detail gets SQLite's own message.
  static std::unique_ptr<records_store> open(const std::string& path, store_error* error,
                                             std::string* detail = nullptr);
  ~records_store();
  records_store(const records_store&) = delete;
  records_store& operator=(const records_store&) = delete;

  // One transaction: the run and its per-key and confusion rows. False (the
  // database unchanged) with *error set when it fails.
  bool write(const run_record& run, store_error* error, std::string* detail = nullptr);

  // Every run in the order written; with details, per_key and confusions
  // are filled in too. Stops early when the callback returns false.
  void for_each_run(bool details, const std::function<bool(const run_record&)>& callback) const;
  // The last run that did not end by being left, into *run; false when none.
  bool last_ended_run(run_record* run) const;
  std::int64_t run_count() const;

  // The schema version the program writes.
  static int current_version();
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
