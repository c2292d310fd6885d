/*
 * Links the menu and the message loop to the records: ended runs are committed, exported as CSV,
 * and store errors become Japanese message boxes. Opening, committing and shutdown all report
 * through tell_records_problem, so they share one table of texts. The statistics window is reached
 * through hooks, and a call whose hook is unset does nothing.
 */
#include "window/records_menu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/settings.h"
#include "platform/sjis.h"
#include "records/export.h"
#include "records/recorder.h"

statistics_window_hooks statistics_window = {};

namespace {

constexpr const char* caption = "Zorvanta";
constexpr int PATH_SIZE = 4096;

// A path for a message box: Shift-JIS when it can be, else left out.
std::string shown_path(const std::string& path) {
  // The blank line before the path is part of the result, so callers append it as it is and a path
  // left out leaves no gap.
  std::string sjis;
  return zv_sjis::utf8_to_sjis(path, sjis) ? "\n\n" + sjis : std::string();
}

// Only an absolute HOME is used; when it is unset, empty or relative the suggestion is
// ./zorvanta-records.csv.
std::string suggested_path() {
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr && home[0] == '/' ? home : ".";
  return folder + "/zorvanta-records.csv";
}

struct failure_text {
  store_error error;
  const char* text;
};

// What the learner is told, once, when the records cannot be kept. Opening
// and writing share the texts: both end recording for this session.
const failure_text failure_texts[] = {
    {store_error::cannot_create, SJ("成績を記録するファイルを作れませんでした。")},
    {store_error::read_only, SJ("成績の記録ファイルに書き込めません（読み取り専用です）。")},
    {store_error::locked, SJ("成績の記録ファイルをほかのプログラムが使っています。")},
    {store_error::corrupt,
     SJ("成績の記録ファイルが壊れているため、使えません。ファイルはそのまま残してあります。")},
    {store_error::full, SJ("ディスクがいっぱいのため、成績を記録できません。")},
    {store_error::too_new,
     SJ("成績の記録ファイルは、このバージョンより新しいゾルヴァンタで作られています。")},
    {store_error::foreign, SJ("成績の記録ファイルの場所に、ほかのプログラムのデータベースがあります。ファイル"
                              "はそのまま残してあります。")},
    {store_error::side_file, SJ("成績の記録ファイルの作業用ファイル（-journal、-wal、-"
                                "shm）が普通のファイルではないため、使えません。")},
    {store_error::other, SJ("成績の記録ファイルを使えませんでした。")},
};
const char* const carry_on_text = SJ("練習はこのまま続けられますが、今回の成績は記録されません。");

// The first flag set decides the reason, and with none set the target file is blamed. A database
// failure names the records file here, and the caller then adds the chosen path.
std::string export_failure(const export_result& result) {
  std::string text = SJ("記録を書き出せませんでした。");
  if (result.database_failed)
    return text + "\n" + records_failure_text(result.error) + shown_path(records_path());
  if (result.onto_records)
    return text + "\n" + SJ("記録のファイルそのものには書き出せません。ほかの名前を選んでください。");
  if (result.onto_settings)
    return text + "\n" + SJ("設定ファイルには書き出せません。ほかの名前を選んでください。");
  return text + "\n" + SJ("ファイルに書き込めません。");
}

}  // namespace

const char* records_failure_text(store_error error) {
  for (const failure_text& f : failure_texts) {
    if (f.error == error) return f.text;
  }
  // An error without a row gets the last row's text, so store_error::other must stay at the end.
  return failure_texts[std::size(failure_texts) - 1].text;
}

void tell_records_problem() {
  store_error problem = take_records_problem();
  if (problem == store_error::none) return;
  std::string text =
      std::string(records_failure_text(problem)) + "\n" + carry_on_text + shown_path(records_path());
  // The box has no owner because app_shutdown also calls this, after the main window is destroyed.
  MessageBox(nullptr, text.c_str(), caption, MB_OK);
}

// True makes the message loop refresh the last result, the step menu and the statistics window.
bool commit_records() {
  bool changed = record_commit();
  tell_records_problem();
  return changed;
}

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
  commit_records();
  export_result result = export_records_csv(records_path(), path, settings_path());
  std::string text;
  // A negative count marks failure; zero runs is still a successful export.
  if (result.runs < 0) {
    text = export_failure(result) + shown_path(path);
  } else {
    char done[128];
    std::snprintf(done, sizeof done, SJ("%d 回分の記録を書き出しました。"), result.runs);
    // The path is joined outside the 128-byte buffer, since it can be far longer.
    text = done + shown_path(path);
  }
  MessageBox(window, text.c_str(), caption, MB_OK);
}
