// The records as CSV, for a spreadsheet: UTF-8, a header row, one row a run
// in the order the runs were written, fields quoted as RFC 4180 has it
// where they hold a comma, a quote or a line break.
//
//   started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended,kana_per_minute,source
//   2026-12-20T18:15:02+09:00,drill,1,2,101,,33,3,21500,83,1,1,typed,,
//
// started is the local time with its offset from UTC (ISO 8601); level is
// empty for a run without one, and kana_per_minute and source (builtin,
// list, own) but for the Japanese course; passed and finished are 1 or 0. The per-key figures stay in the
// database.
#pragma once

#include <string>

#include "records/store.h"

struct export_result {
  int runs = 0;                  // the rows written, -1 when it failed
  bool database_failed = false;  // the database could not be read (error says why) ...
  store_error error = store_error::none;
  bool file_failed = false;    // ... or the CSV file could not be written
  bool onto_records = false;   // ... because it is the records themselves
  bool onto_settings = false;  // ... or the settings file
  std::string detail;          // the reason, in English
};

// The header row and one row a run of the database at db_path (none when
// there is no file there), which is only read, into csv_path, which is
// replaced only once the whole file has been written. A link there is
// written through; anything but a plain file (a device, a pipe, a folder),
// a file the user may not write, the records themselves (the database or a
// file of SQLite's beside it) and the settings file at settings_path (or
// its lock), by any name, are refused and left as they are.
export_result export_records_csv(const std::string& db_path, const std::string& csv_path,
                                 const std::string& settings_path = "");

// One field as the file holds it: in quotes, its quotes doubled, when it
// holds a comma, a quote or a line break (RFC 4180); as it is otherwise.
std::string csv_field(const std::string& text);

// "2026-12-20T09:15:02Z" for seconds since the epoch.
std::string utc_timestamp(long long seconds);
// "2026-12-20T18:15:02+09:00": the same moment in the local time zone.
std::string local_timestamp(long long seconds);
