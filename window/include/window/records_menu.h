// The 成績 menu: the statistics window and the export of the records.
#pragma once

#include "platform/win.h"
#include "records/store.h"

// The statistics window is a library of its own above this one (stats/),
// which the program and the runner link; they hand it in here. Without it
// 成績を見る does nothing.
struct statistics_window_hooks {
  // Opens the window (or raises it) over the records at db_path.
  void (*open)(HWND owner, const char* db_path);
  // A run has been written: an open window reads the records again.
  void (*records_changed)();
  // The program ends.
  void (*close)();
};
extern statistics_window_hooks statistics_window;

void show_statistics(HWND window);
// Asks for a file, writes the records there as CSV and says how it went.
void export_records(HWND window);
// After a run has been written, and at shutdown.
void tell_statistics_window();

// Writes the runs that have ended (record_commit) and tells the learner,
// once a session, when recording has stopped; true as record_commit is.
bool commit_records();
// Tells the learner the problem that ended recording, if there is one not
// told yet: one message box with the reason, that the course goes on
// unrecorded, and the file.
void tell_records_problem();
// What the learner is told (Shift-JIS) when the records cannot be used.
const char* records_failure_text(store_error error);
void close_statistics_window_if_open();
