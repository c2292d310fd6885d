/*
 * Passes statistics requests on through a table of function pointers, and runs the CSV export from
 * file choice to closing message. Both work on the database at records_path().
 */
#include "window/records_menu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sjis.h"
#include "records/export.h"
#include "records/recorder.h"

// All null until the table is filled in; the callers below test each pointer separately.
statistics_window_hooks statistics_window = {};

namespace {

constexpr const char* caption = "Zorvanta";
constexpr int PATH_SIZE = 4096;

// A path for a message box: Shift-JIS when it can be, else left out.
std::string shown_path(const std::string& path) {
  std::string sjis;
  return zv_sjis::utf8_to_sjis(path, sjis) ? "\n\n" + sjis : std::string();
}

std::string suggested_path() {
  // An unset, empty or relative HOME gives the current folder: "/home/u" becomes
  // "/home/u/zorvanta-records.csv", "u" becomes "./zorvanta-records.csv".
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr && home[0] == '/' ? home : ".";
  return folder + "/zorvanta-records.csv";
}

std::string export_failure(const export_result& result) {
  std::string text = SJ("記録を書き出せませんでした。");
  // This branch names the database; export_records then adds the chosen file, so the message can
  // show two paths.
  if (result.database_failed)
    return text + "\n" + records_failure_text(result.error) + shown_path(records_path());
  return text + "\n" + SJ("ファイルに書き込めません。");
}

}  // namespace

void show_statistics(HWND window) {
  if (statistics_window.open != nullptr) statistics_window.open(window, records_path());
}

void tell_statistics_window() {
  if (statistics_window.records_changed != nullptr) statistics_window.records_changed();
}

void close_statistics_window_if_open() {
  if (statistics_window.close != nullptr) statistics_window.close();
}

void export_records(HWND window) {
  char path[PATH_SIZE];
  if (!ChooseSaveFile(window, SJ("記録を書き出す"), suggested_path().c_str(), path, sizeof path)) return;
  // What has ended is in the file before it is read.
  record_commit();
  export_result result = export_records_csv(records_path(), path);
  std::string text;
  // Only a negative count means failure; 0 is reported as a successful export.
  if (result.runs < 0) {
    text = export_failure(result) + shown_path(path);
  } else {
    char done[128];
    std::snprintf(done, sizeof done, SJ("%d 回分の記録を書き出しました。"), result.runs);
    // The path is joined outside the fixed buffer, so its length cannot cut the message short.
    text = done + shown_path(path);
  }
  MessageBox(window, text.c_str(), caption, MB_OK);
}
